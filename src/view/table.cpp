// The card table: pond, go-fish sign, book piles, names and both hands, drawn straight onto the
// window. What lies under a slot or a paw is put back from the background captured at the first
// paint, never recomposed.
#include <string>

#include "app/quorble_window.h"

namespace {

constexpr int kBlinkTimer = 1;
constexpr int kBlinkPeriodMs = 10000;
constexpr TColor kTextColor = RGB(0, 0, 128);

constexpr int kPondX = 268, kPondY = 268, kPondW = 90, kPondH = 83;
constexpr int kSignX = 283, kSignY = 281;
constexpr int kCardW = 70, kCardH = 80, kSlotH = 101, kStackRows = 21;
constexpr int kEdgeH = 6, kEdgeStep = 7;
constexpr int kPawW = 26, kPawH = 40, kPawDy = 24;
constexpr int kCentringBox = 72;

struct Pile {
  int pileX, countBoxX, circleX;
};
constexpr Pile kPlayerPile{10, 10, 31};
constexpr Pile kZindyPile{550, 535, 556};
constexpr int kPileY = 290, kPileW = 70, kPileH = 60;
constexpr int kCountY = 258, kCircleY = 257, kCircleW = 28, kCircleH = 29;
constexpr int kNameY = 295, kPlayerNameX = 107, kZindyNameBoxX = 460;

// Zindy's leftmost and rightmost slot for each number of occupied slots (a centred block).
constexpr int kLeftmost[8] = {0, 4, 3, 3, 2, 2, 1, 1};
constexpr int kRightmost[8] = {0, 4, 4, 5, 5, 6, 6, 7};

// Centring truncates toward zero, in a box 72 pixels wide.
int Centred(int boxX, int textWidth) { return boxX + (kCentringBox - textWidth) / 2; }

// The table's text style, selected for the life of the object.
class TableText {
 public:
  TableText(TDC& dc, const TFont& font)
      : dc_(dc), font_(dc.SelectObject(font)), mode_(dc.SetBkMode(TRANSPARENT)),
        color_(dc.SetTextColor(kTextColor)) {}
  ~TableText() {
    dc_.SetTextColor(color_);
    dc_.SetBkMode(mode_);
    dc_.RestoreFont(font_);
  }
  TableText(const TableText&) = delete;
  TableText& operator=(const TableText&) = delete;

 private:
  TDC& dc_;
  const TFont* font_;
  int mode_;
  TColor color_;
};

// Copies the whole of `bitmap` (or a part of it) through `memory` to (x, y) of `dc`.
void Put(TDC& dc, TMemoryDC& memory, TBitmap& bitmap, int x, int y, int w, int h, int sx = 0,
         int sy = 0, std::uint32_t rop = SRCCOPY) {
  if (memory.SelectObject(bitmap)) dc.BitBlt(x, y, w, h, memory, sx, sy, rop);
}

}  // namespace

void TQuorbleWindow::DrawPond() {
  TWindowDC dc(*this);
  TMemoryDC memory(dc);
  if (cardsDrawn < 27) {
    Put(dc, memory, bmpPond, kPondX, kPondY, kPondW, kPondH);
  } else if (cardsDrawn == 27) {
    Put(dc, memory, bmpPondLast, kPondX, kPondY, kPondW, kPondH);
  } else if (cardsDrawn == 28) {
    Put(dc, memory, bmpTable, kPondX, kPondY, kPondW, kPondH, kPondX, kPondY);
  }
  memory.RestoreBitmap();
}

void TQuorbleWindow::DrawGoFishSign() {
  TWindowDC dc(*this);
  TMemoryDC memory(dc);
  Put(dc, memory, bmpGoFishSign, kSignX, kSignY, 60, 50);
  memory.RestoreBitmap();
}

void TQuorbleWindow::DrawBookPiles() {
  TWindowDC dc(*this);
  TMemoryDC memory(dc);
  if (playerPileShown) Put(dc, memory, bmpBookPile, kPlayerPile.pileX, kPileY, kPileW, kPileH);
  if (zindyPileShown) Put(dc, memory, bmpBookPile, kZindyPile.pileX, kPileY, kPileW, kPileH);
  for (const Pile& pile : {kPlayerPile, kZindyPile}) {
    Put(dc, memory, bmpTable, pile.circleX, kCircleY, kCircleW, kCircleH, pile.circleX, kCircleY);
  }
  memory.RestoreBitmap();

  TableText style(dc, tableFont);
  const std::pair<const Pile&, int> counts[] = {{kPlayerPile, playerBooks}, {kZindyPile, zindyBooks}};
  for (const auto& [pile, books] : counts) {
    if (books <= 0) continue;
    const std::string text = std::to_string(books);
    dc.TextOut(Centred(pile.countBoxX, dc.GetTextExtent(text).cx), kCountY, text);
  }
}

void TQuorbleWindow::DrawNames() {
  TWindowDC dc(*this);
  TableText style(dc, tableFont);
  dc.TextOut(kPlayerNameX, kNameY, setupRecord.playerName);
  const char* zindy = "Zindy";
  dc.TextOut(Centred(kZindyNameBoxX, dc.GetTextExtent(zindy).cx), kNameY, zindy);
}

void TQuorbleWindow::RestoreSlotArea(int entry) {
  TWindowDC dc(*this);
  TMemoryDC memory(dc);
  Put(dc, memory, bmpSlotSave[entry], slotPos[entry].x, slotPos[entry].y - kStackRows, kCardW, kSlotH);
  memory.RestoreBitmap();
}

namespace {
// One slot of a hand: the bare table, or a card with one more edge above it per extra copy.
void DrawSlot(TDC& dc, TMemoryDC& memory, TBitmap& save, TBitmap& card, TBitmap& edge, TPoint at,
              int count) {
  if (count < 0) return;
  if (count == 0) {
    Put(dc, memory, save, at.x, at.y - kStackRows, kCardW, kSlotH);
    return;
  }
  Put(dc, memory, save, at.x, at.y - kStackRows, kCardW, kStackRows);
  Put(dc, memory, card, at.x, at.y, kCardW, kCardH);
  for (int copy = 2; copy <= count && copy <= 4; ++copy) {
    Put(dc, memory, edge, at.x, at.y - kEdgeStep * (copy - 1), kCardW, kEdgeH);
  }
}
}  // namespace

void TQuorbleWindow::DrawZindyHand() {
  TWindowDC dc(*this);
  TMemoryDC memory(dc);
  Put(dc, memory, bmpPawSaveLeft, slotPos[1].x - kPawW, slotPos[1].y + kPawDy, kPawW, kPawH);
  Put(dc, memory, bmpPawSaveRight, slotPos[7].x + kCardW, slotPos[7].y + kPawDy, kPawW, kPawH);
  for (int i = 1; i <= 7; ++i) {
    DrawSlot(dc, memory, bmpSlotSave[i], bmpCardBack, bmpBackEdge, slotPos[i], zindyHand[i].count);
  }
  if (zindySlotsUsed >= 1 && zindySlotsUsed <= 7) {
    const TPoint left = slotPos[kLeftmost[zindySlotsUsed]];
    const TPoint right = slotPos[kRightmost[zindySlotsUsed]];
    Put(dc, memory, bmpPawMask, left.x - kPawW, left.y + kPawDy, kPawW, kPawH, 0, 0, SRCAND);
    Put(dc, memory, bmpPaw, left.x - kPawW, left.y + kPawDy, kPawW, kPawH, 0, 0, SRCPAINT);
    // The right paw is the left one mirrored: its 26 columns end at column x + 95.
    const int rightEdge = right.x + kCardW + kPawW - 1;
    if (memory.SelectObject(bmpPawMask)) {
      dc.StretchBlt(rightEdge, right.y + kPawDy, -kPawW, kPawH, memory, 0, 0, kPawW, kPawH, SRCAND);
    }
    if (memory.SelectObject(bmpPaw)) {
      dc.StretchBlt(rightEdge, right.y + kPawDy, -kPawW, kPawH, memory, 0, 0, kPawW, kPawH, SRCPAINT);
    }
  }
  memory.RestoreBitmap();
}

void TQuorbleWindow::DrawPlayerHand() {
  {
    TWindowDC dc(*this);
    TMemoryDC memory(dc);
    TableText style(dc, tableFont);
    for (int i = 1; i <= 7; ++i) {
      const TPoint at = slotPos[i + 7];
      const HandSlot& slot = playerHand[i];
      DrawSlot(dc, memory, bmpSlotSave[i + 7], bmpCardFace, bmpFaceEdge, at, slot.count);
      if (slot.count > 0 && slot.kind >= 1 && slot.kind <= 7) {
        const CardKind& kind = cardKinds[slot.kind];
        const std::string text = std::to_string(kind.addendA) + " + " + std::to_string(kind.addendB);
        dc.TextOut(Centred(at.x, dc.GetTextExtent(text).cx), at.y + 25, text);
      }
    }
    memory.RestoreBitmap();
  }
  keyboard.Follow();  // the focus mark goes with the cards as they come and go
  if (pendingBookCheck) {
    // The first drawing after a deal lays down the books the deal completed, then Zindy starts
    // blinking. Laying down a book redraws this hand: the flag goes first, so that redraw does
    // not start the check over (and announce Zindy's book before the child's is counted).
    pendingBookCheck = 0;
    CheckBooks(Side::Player);
    CheckBooks(Side::Zindy);
    SetTimer(kBlinkTimer, kBlinkPeriodMs);
  }
}
