// Mouse input: the places of the card table and of the puzzle screen, the pointer shapes over
// them, Zindy reading a card on a right click, and her blinking on timer 1.
#include "app/quorble_window.h"

namespace {

constexpr unsigned kBlinkTimer = 1;

// A place of the screen; both bounds of each range belong to it.
struct Place {
  int left, right, top, bottom;
  bool Contains(const TPoint& p) const {
    return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
  }
};

constexpr Place kZindy{243, 390, 31, 140};
constexpr Place kHelpButton{9, 59, 405, 441};
constexpr Place kPond{265, 359, 267, 351};
constexpr Place kStopButton{579, 622, 401, 441};
constexpr Place kPlayerRow{70, 560, 373, 453};  // the pointer's test runs one pixel past slot 7

// Slot k of the player's row covers x 70k .. 70k + 69.
int PlayerSlotAt(const TPoint& p) {
  for (int k = 1; k <= 7; ++k) {
    if (Place{70 * k, 70 * k + 69, 373, 453}.Contains(p)) return k;
  }
  return 0;
}

// The puzzle screen's buttons, tested after the board.
enum class PuzzleButton { Four, Eight, Sixteen, ThirtyTwo, Hint, Previous, Next, Help, Back };
struct PuzzlePlace {
  Place place;
  PuzzleButton button;
};
constexpr PuzzlePlace kPuzzleButtons[] = {
    {{40, 96, 413, 452}, PuzzleButton::Four},       {{98, 154, 413, 452}, PuzzleButton::Eight},
    {{156, 212, 413, 452}, PuzzleButton::Sixteen},  {{214, 270, 413, 452}, PuzzleButton::ThirtyTwo},
    {{272, 328, 413, 452}, PuzzleButton::Hint},     {{344, 407, 413, 452}, PuzzleButton::Previous},
    {{409, 471, 413, 452}, PuzzleButton::Next},     {{496, 552, 413, 452}, PuzzleButton::Help},
    {{574, 622, 408, 452}, PuzzleButton::Back},
};

// The response table: which handler takes which message.
const TResponseEntry<TQuorbleWindow> kResponseTable[] = {
    {WM_LBUTTONDOWN, [](TQuorbleWindow& w, const TMessage& m) { w.EvLButtonDown(m.param, m.point); }},
    {WM_LBUTTONUP, [](TQuorbleWindow& w, const TMessage& m) { w.EvLButtonUp(m.param, m.point); }},
    {WM_RBUTTONDOWN, [](TQuorbleWindow& w, const TMessage& m) { w.EvRButtonDown(m.param, m.point); }},
    {WM_MOUSEMOVE, [](TQuorbleWindow& w, const TMessage& m) { w.EvMouseMove(m.param, m.point); }},
    {WM_CHAR, [](TQuorbleWindow& w, const TMessage& m) { w.EvChar(m.param, 1, 0); }},
    {WM_TIMER, [](TQuorbleWindow& w, const TMessage& m) { w.EvTimer(m.param); }},
    {WM_ACTIVATE, [](TQuorbleWindow& w, const TMessage& m) { w.EvActivate(m.param, false, nullptr); }},
};

}  // namespace

bool TQuorbleWindow::Find(const TMessage& message) {
  return DispatchResponse(kResponseTable, *this, message);
}

void TQuorbleWindow::EvLButtonDown(unsigned, const TPoint& point) {
  if (puzzleMode) {
    if (Place{boardLeft, boardLeft + boardWidth, boardTop, boardTop + boardHeight}.Contains(point)) {
      PuzzleClick(point.x, point.y);
      return;
    }
    for (const PuzzlePlace& p : kPuzzleButtons) {
      if (!p.place.Contains(point)) continue;
      switch (p.button) {
        case PuzzleButton::Four: SetPieceCount(4); break;
        case PuzzleButton::Eight: SetPieceCount(8); break;
        case PuzzleButton::Sixteen: SetPieceCount(16); break;
        case PuzzleButton::ThirtyTwo: SetPieceCount(32); break;
        case PuzzleButton::Hint:
          hintShown = 1;
          ShowHint();
          break;
        case PuzzleButton::Previous: ChangePicture(false); break;
        case PuzzleButton::Next: ChangePicture(true); break;
        case PuzzleButton::Help: ShowPuzzleHelp(); break;
        case PuzzleButton::Back: ConfirmBackToZindy(); break;
      }
      return;
    }
    return;
  }

  if (kZindy.Contains(point)) {
    ZindyClicked();
  } else if (kHelpButton.Contains(point)) {
    RunHelpDialog();
  } else if (kPond.Contains(point)) {
    PondClicked();
  } else if (const int slot = PlayerSlotAt(point); slot != 0) {
    PlayerCardClicked(slot);
  } else if (kStopButton.Contains(point)) {
    if (CanClose()) Destroy();
    return;
  } else {
    return;
  }
  FlushMouseMessages();
}

void TQuorbleWindow::EvLButtonUp(unsigned, const TPoint&) {
  if (puzzleMode && hintShown) {
    hintShown = 0;
    DrawPieces();
  }
}

void TQuorbleWindow::EvRButtonDown(unsigned, const TPoint& point) {
  if (const int slot = PlayerSlotAt(point); slot != 0) SayCard(slot);
}

void TQuorbleWindow::EvMouseMove(unsigned, const TPoint& point) {
  if (puzzleMode) {
    SetCursor(TCursor::Arrow());
  } else if (kStopButton.Contains(point)) {
    SetCursor(cursorStop);
  } else if (kHelpButton.Contains(point) || kZindy.Contains(point)) {
    SetCursor(cursorQuestion);
  } else if (kPond.Contains(point)) {
    if (cardsDrawn < 28) SetCursor(cursorCard);
  } else if (kPlayerRow.Contains(point)) {
    for (int k = 1; k <= 7; ++k) {
      if (playerHand[k].count > 0) {
        SetCursor(cursorCard);
        break;
      }
    }
  } else {
    SetCursor(TCursor::Arrow());
  }
}

void TQuorbleWindow::EvTimer(unsigned timerId) {
  if (timerId == kBlinkTimer) BlinkEyes();
}

void TQuorbleWindow::FlushMouseMessages() { RemoveQueuedMouseMessages(); }

void TQuorbleWindow::SayCard(int slot) {
  const int kind = playerHand[slot].kind;
  if (kind == 0) return;
  Say(clipThats, 870, 250);
  SayNumber(cardKinds[kind].valueIndex);
}

void TQuorbleWindow::BlinkEyes() {
  TWindowDC dc(*this);
  TMemoryDC memory(dc);
  auto copy = [&](TBitmap& eye, int x, int y) {
    if (!memory.SelectObject(eye)) return;
    const TSize size = eye.Size();
    dc.BitBlt(x, y, size.cx, size.cy, memory, 0, 0, SRCCOPY);
  };
  copy(bmpLeftEyeClosed, 273, 34);
  copy(bmpRightEyeClosed, 329, 35);
  Wait(500);
  copy(bmpLeftEyeOpen, 273, 34);
  copy(bmpRightEyeOpen, 329, 35);
  memory.RestoreBitmap();
}
