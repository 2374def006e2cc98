// Input: the places of the card table and of the puzzle screen, the pointer shapes over them,
// Zindy reading a card on a right click, the keys of keyboard play, of the captions and of the
// sound, the window menu's commands, and her blinking on timer 1.
#include "app/hit_map.h"
#include "app/quorble_window.h"

using namespace hit_map;

namespace {

constexpr unsigned kBlinkTimer = 1;

// The response table: which handler takes which message. A mouse click takes the keyboard's
// focus mark away; keys of keyboard play that type a character do not count as typing.
const TResponseEntry<TQuorbleWindow> kResponseTable[] = {
    {WM_LBUTTONDOWN,
     [](TQuorbleWindow& w, const TMessage& m) {
       w.keyboard.Hide();
       w.EvLButtonDown(m.param, m.point);
     }},
    {WM_LBUTTONUP, [](TQuorbleWindow& w, const TMessage& m) { w.EvLButtonUp(m.param, m.point); }},
    {WM_RBUTTONDOWN,
     [](TQuorbleWindow& w, const TMessage& m) {
       w.keyboard.Hide();
       w.EvRButtonDown(m.param, m.point);
     }},
    {WM_MOUSEMOVE, [](TQuorbleWindow& w, const TMessage& m) { w.EvMouseMove(m.param, m.point); }},
    {WM_LONGPRESS,
     [](TQuorbleWindow& w, const TMessage& m) {
       w.keyboard.Hide();
       w.EvLongPress(m.point);
     }},
    {WM_KEYDOWN,
     [](TQuorbleWindow& w, const TMessage& m) {
       w.EvKeyDown(m.param & KF_KEYMASK, m.param & ~KF_KEYMASK);
     }},
    {WM_KEYUP, [](TQuorbleWindow& w, const TMessage& m) { w.EvKeyUp(m.param & KF_KEYMASK); }},
    {WM_CHAR,
     [](TQuorbleWindow& w, const TMessage& m) {
       if (!TKeyboardFocus::IsCommandCharacter(m.param)) w.EvChar(m.param, 1, 0);
     }},
    {WM_TIMER, [](TQuorbleWindow& w, const TMessage& m) { w.EvTimer(m.param); }},
    {WM_COMMAND, [](TQuorbleWindow& w, const TMessage& m) { w.EvCommand(m.param); }},
    {WM_ACTIVATE, [](TQuorbleWindow& w, const TMessage& m) { w.EvActivate(m.param, false, nullptr); }},
    {WM_DESTROY, [](TQuorbleWindow& w, const TMessage&) { w.EvDestroy(); }},
};

}  // namespace

bool TQuorbleWindow::Find(const TMessage& message) {
  const bool handled = DispatchResponse(kResponseTable, *this, message);
  // Every handler runs to its end: the game now waits for the child's next move.
  keyboard.Follow();
  captions.ShowWaiting();
  cues.Follow();
  return handled;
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

  // A click that does nothing while the game waits for the pond shows the pond once more.
  const bool waitedForThePond = cues.MustDraw();
  if (kZindy.Contains(point)) {
    ZindyClicked();
  } else if (kHelpButton.Contains(point)) {
    RunHelpDialog();
  } else if (kPond.Contains(point)) {
    PondClicked();
  } else if (const int slot = PlayerSlotAt(point); slot != 0) {
    PlayerCardClicked(slot);
    if (waitedForThePond) cues.Ignored();
  } else if (kStopButton.Contains(point)) {
    if (CanClose()) Destroy();
    return;
  } else {
    if (waitedForThePond) cues.Ignored();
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

void TQuorbleWindow::EvLongPress(const TPoint& point) {
  if (const int slot = PlayerSlotAt(point); slot != 0 && playerHand[slot].kind != 0) {
    SayCard(slot);
    return;
  }
  EvLButtonDown(0, point);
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

void TQuorbleWindow::EvKeyDown(unsigned key, unsigned flags) {
  const bool repeat = (flags & KF_REPEAT) != 0;
  switch (key) {
    // F2, not a letter: a child typing at random should not switch the captions off unawares.
    // The sound is another matter: a parent in a quiet room must find its key at once.
    case VK_F2:
      if (!repeat) captions.Toggle();
      return;
    case 'M':
      if (!repeat) sound.Toggle();
      return;
    case VK_OEM_PLUS: sound.Step(+1); return;
    case VK_OEM_MINUS: sound.Step(-1); return;
    case VK_F9:
      if (!repeat) answers.ShowView();
      return;
    default: keyboard.KeyDown(key, flags);
  }
}

void TQuorbleWindow::EvCommand(unsigned command) {
  if (command == CM_SOUND) {
    sound.Toggle();
  } else if (command == CM_CUES) {
    cues.Toggle();
  } else if (command >= CM_VOLUME && command <= CM_VOLUME + 100) {
    sound.SetVolume(int(command - CM_VOLUME));
  } else if (command == CM_LEARNED) {
    answers.ShowView();
  }
}

void TQuorbleWindow::EvKeyUp(unsigned key) { keyboard.KeyUp(key); }

void TQuorbleWindow::EvTimer(unsigned timerId) {
  if (timerId == kBlinkTimer) BlinkEyes();
  if (timerId == TCaptions::kNoticeTimer) captions.EndNotice();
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
