// The card table's pieces, checked pixel by pixel on synthetic art after a first paint has taken
// the background's save buffers.
#include <algorithm>
#include <string>

#include "table_fixture.h"

namespace zq_test {
namespace {

constexpr int kZindyY = 185, kPlayerY = 373;

class Table : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    FirstPaint();
    ClearTable();
    w->DrawZindyHand();
    w->DrawPlayerHand();
  }

  // The screen of a slot area (slot x, slot y - 21, 70 x 101) holding `count` cards.
  static std::function<std::uint32_t(int, int)> SlotWith(int x, int y, int count,
                                                         std::uint32_t card, std::uint32_t edge) {
    return [=](int X, int Y) {
      if (count <= 0) return TablePixel(X, Y);
      if (Y >= y) return PiecePixel(card, X - x, Y - y);
      for (int copy = 2; copy <= std::min(count, 4); ++copy) {
        const int top = y - 7 * (copy - 1);
        if (Y >= top && Y < top + 6) return PiecePixel(edge, X - x, Y - top);
      }
      return TablePixel(X, Y);
    };
  }

  int TextWidth(std::string_view text) {
    TWindowDC dc(*w);
    dc.SelectObject(w->tableFont);
    return dc.GetTextExtent(text).cx;
  }

  // `bitmap` with `text` written on it in the table's style at (x, y).
  void Write(TBitmap& bitmap, int x, int y, std::string_view text) {
    TScreenDC screen;
    TMemoryDC dc(screen);
    dc.SelectObject(bitmap);
    dc.SelectObject(w->tableFont);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 128));
    dc.TextOut(x, y, text);
    dc.RestoreBitmap();
  }

  // The columns of `rect` where the screen differs from the background: the ink of a text.
  std::pair<int, int> InkColumns(TRect rect) {
    int left = rect.right, right = rect.left - 1;
    for (int y = rect.top; y < rect.bottom; ++y) {
      for (int x = rect.left; x < rect.right; ++x) {
        if (w->SurfacePixel(x, y) != TablePixel(x, y)) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    }
    return {left, right};
  }

  // Only the background: the pieces and texts of earlier steps are gone.
  void BareTable() {
    w->tableShown = 0;
    w->PaintWindow();
    w->tableShown = 1;
  }
};

TEST_F(Table, EachFurtherCopyShowsOneMoreEdgeSevenPixelsHigher) {
  w->cardKinds[1] = CardKind{2, 3, 6, {}};
  for (const bool player : {false, true}) {
    const int slot = 3, x = 210, y = player ? kPlayerY : kZindyY;
    HandSlot& s = player ? w->playerHand[slot] : w->zindyHand[slot];
    for (const int count : {0, 1, 2, 3, 4}) {
      // A full slot first, so what a smaller count must clear is there to clear.
      s = HandSlot{1, 4};
      player ? w->DrawPlayerHand() : w->DrawZindyHand();
      s = HandSlot{count ? 1 : 0, count};
      player ? w->DrawPlayerHand() : w->DrawZindyHand();
      const auto expected =
          SlotWith(x, y, count, player ? kCardFace : kCardBack, player ? kFaceEdge : kBackEdge);
      // Rows 25 to 49 of a face-up card carry its text, checked on its own below.
      const int textTop = player && count > 0 ? y + 25 : y + 80;
      EXPECT_EQ(Mismatch(*w, TRect{x, y - 21, x + 70, textTop}, expected), "")
          << (player ? "player" : "Zindy") << ", count " << count;
      EXPECT_EQ(Mismatch(*w, TRect{x, std::max(textTop, y + 50), x + 70, y + 80}, expected), "")
          << (player ? "player" : "Zindy") << ", count " << count;
      // The neighbours stay bare.
      EXPECT_EQ(ShowsTable(*w, TRect{70, y - 21, x, y + 80}), "");
      EXPECT_EQ(ShowsTable(*w, TRect{x + 70, y - 21, 560, y + 80}), "");
    }
  }
}

TEST_F(Table, ANegativeCountLeavesItsSlotAsItWas) {
  w->zindyHand[2] = HandSlot{1, 2};
  w->DrawZindyHand();
  w->zindyHand[2].count = -1;
  w->DrawZindyHand();
  EXPECT_EQ(
      Mismatch(*w, TRect{140, 164, 210, 265}, SlotWith(140, kZindyY, 2, kCardBack, kBackEdge)), "");
}

// Zindy's paws hold the outer cards of her centred block; the right one is the left one mirrored,
// its 26 columns ending at x + 95 of her rightmost card.
TEST_F(Table, PawsHoldTheOuterCardsOfZindysBlock) {
  constexpr int kLeftmost[8] = {0, 4, 3, 3, 2, 2, 1, 1};
  constexpr int kRightmost[8] = {0, 4, 4, 5, 5, 6, 6, 7};
  auto occupy = [&](int used) {
    const bool valid = used >= 1 && used <= 7;
    for (int s = 1; s <= 7; ++s) {
      const bool held = valid && s >= kLeftmost[used] && s <= kRightmost[used];
      w->zindyHand[s] = held ? HandSlot{s, 1} : HandSlot{};
    }
    w->zindySlotsUsed = used;
  };
  // Outside 1..7 there are no paws at all.
  for (const int used : {0, 1, 2, 3, 4, 5, 6, 7, -1, 8}) {
    occupy(7);  // paws at the outermost places first, which a smaller block must clear
    w->DrawZindyHand();
    occupy(used);
    w->DrawZindyHand();
    const bool paws = used >= 1 && used <= 7;
    const int b = paws ? kLeftmost[used] : 0, c = paws ? kRightmost[used] : 0;
    const auto expected = [&](int X, int Y) -> std::uint32_t {
      if (paws && Y >= 209 && Y < 249) {
        const int leftX = 70 * b - 26, rightEnd = 70 * c + 95;
        if (X >= leftX && X < leftX + 26 && InPaw(X - leftX, Y - 209))
          return PiecePixel(kPaw, X - leftX, Y - 209);
        if (X > rightEnd - 26 && X <= rightEnd && InPaw(rightEnd - X, Y - 209)) {
          return PiecePixel(kPaw, rightEnd - X, Y - 209);
        }
      }
      const int slot = X / 70;
      if (slot >= 1 && slot <= 7 && w->zindyHand[slot].count > 0 && Y >= kZindyY &&
          Y < kZindyY + 80) {
        return PiecePixel(kCardBack, X - 70 * slot, Y - kZindyY);
      }
      return TablePixel(X, Y);
    };
    // Everything above the pond, which starts at row 268.
    EXPECT_EQ(Mismatch(*w, TRect{0, 0, 632, 268}, expected), "") << used << " slots used";
  }
}

TEST_F(Table, ThePondShowsWhatIsLeftOfIt) {
  enum Shows { kStack, kLastCard, kBare, kUnchanged };
  struct Case {
    int drawn;
    Shows shows;
  } cases[] = {{0, kStack}, {26, kStack}, {27, kLastCard}, {28, kBare}, {29, kUnchanged}};
  for (const Case& c : cases) {
    w->cardsDrawn = 0;
    w->DrawPond();
    w->DrawGoFishSign();
    w->cardsDrawn = c.drawn;
    w->DrawPond();
    const TRect pond{268, 268, 358, 351};
    std::string wrong;
    switch (c.shows) {
      case kStack:
        wrong = ShowsPieceAt(*w, kPond, 268, 268, 90, 83);
        break;
      case kLastCard:
        wrong = ShowsPieceAt(*w, kPondLast, 268, 268, 90, 83);
        break;
      case kBare:
        wrong = ShowsTable(*w, pond);
        break;
      case kUnchanged:
        wrong = Mismatch(*w, pond, [](int X, int Y) {
          const bool sign = X >= 283 && X < 343 && Y >= 281 && Y < 331;
          return sign ? PiecePixel(kSign, X - 283, Y - 281) : PiecePixel(kPond, X - 268, Y - 268);
        });
        break;
    }
    EXPECT_EQ(wrong, "") << c.drawn << " cards drawn";
  }
}

// The draws themselves keep the pond up to date: the 27th card leaves one card lying there and the
// 28th clears it, go-fish sign and all, with no other drawing in between.
TEST_F(Table, TheDrawsOfTheLastTwoCardsRedrawThePond) {
  for (int k = 1; k <= 7; ++k) {
    for (int c = 1; c <= 4; ++c) w->cardKinds[k].copyUsed[c] = k != 3 || c <= 2;
  }
  w->cardsDrawn = 26;
  w->DrawPond();
  w->DrawGoFishSign();
  const TRect pond{268, 268, 358, 351};
  w->DrawToZindy(false);
  ASSERT_EQ(w->cardsDrawn, 27);
  EXPECT_EQ(ShowsPieceAt(*w, kPondLast, 268, 268, 90, 83), "") << "one card left";
  w->DrawGoFishSign();
  w->DrawToPlayer(false);
  ASSERT_EQ(w->cardsDrawn, 28);
  EXPECT_EQ(ShowsTable(*w, pond), "") << "the pond is empty";
}

// Only the circle (28 x 29) is cleared before a count is written; what lies around it stays.
TEST_F(Table, BookCountsAreCentredOverTheirCirclesAndZeroLeavesThemEmpty) {
  struct Side {
    std::int32_t TQuorbleWindow::*books;
    int box, circleX;
  } sides[] = {{&TQuorbleWindow::playerBooks, 10, 31}, {&TQuorbleWindow::zindyBooks, 535, 556}};
  constexpr std::uint32_t kJunk = 0x404040;
  for (int books = 0; books <= 7; ++books) {
    for (const Side& side : sides) {
      const TRect area{side.box, 245, side.box + 72, 290};
      {
        TWindowDC dc(*w);
        dc.FillRect(area, AsColor(kJunk));
      }
      w->playerBooks = w->zindyBooks = 0;
      (*w).*side.books = books;
      w->DrawBookPiles();

      const std::string text = books ? std::to_string(books) : "";
      TBitmap background = Painted(640, 453, TablePixel);
      Write(background, side.box + (72 - TextWidth(text)) / 2, 258, text);
      const TRect circle{side.circleX, 257, side.circleX + 28, 286};
      EXPECT_EQ(Mismatch(*w, area,
                         [&](int X, int Y) {
                           const bool inCircle = X >= circle.left && X < circle.right &&
                                                 Y >= circle.top && Y < circle.bottom;
                           return inCircle ? background.Pixel(X, Y) : kJunk;
                         }),
                "")
          << books << " books at " << side.box;
      if (books == 0) continue;
      const auto [left, right] = InkColumns(circle);
      EXPECT_NEAR((left + right) / 2.0, side.box + 36, 2.0) << books << " books at " << side.box;
    }
  }
}

TEST_F(Table, BookPilesAppearOnceShownAndStay) {
  w->playerPileShown = 1;
  w->DrawBookPiles();
  EXPECT_EQ(ShowsPieceAt(*w, kPile, 10, 290, 70, 60), "");
  EXPECT_EQ(ShowsTable(*w, TRect{550, 290, 620, 350}), "");
  w->playerPileShown = 0;
  w->zindyPileShown = 1;
  w->DrawBookPiles();
  EXPECT_EQ(ShowsPieceAt(*w, kPile, 10, 290, 70, 60), "");
  EXPECT_EQ(ShowsPieceAt(*w, kPile, 550, 290, 70, 60), "");
}

TEST_F(Table, ACardReadsItsSumCentredOnTheCard) {
  struct Case {
    int slot, addendA, addendB;
    const char* text;
  } cases[] = {{3, 0, 6, "0 + 6"}, {1, 3, 4, "3 + 4"}, {7, 6, 6, "6 + 6"}};
  for (const Case& c : cases) {
    ClearTable();
    w->cardKinds[5] = CardKind{c.addendA, c.addendB, c.addendA + c.addendB + 1, {}};
    w->playerHand[c.slot] = HandSlot{5, 1};
    w->DrawPlayerHand();
    const int x = 70 * c.slot;
    TBitmap expected = PieceBitmap(kCardFace, 70, 80);
    Write(expected, (72 - TextWidth(c.text)) / 2, 25, c.text);
    EXPECT_EQ(Mismatch(*w, TRect{x, kPlayerY, x + 70, kPlayerY + 80},
                       [&](int X, int Y) { return expected.Pixel(X - x, Y - kPlayerY); }),
              "")
        << c.text;
    // The ink's middle is the card's middle, x + 36 of the 72-pixel centring box.
    int left = x + 70, right = x - 1;
    for (int Y = kPlayerY; Y < kPlayerY + 80; ++Y) {
      for (int X = x; X < x + 70; ++X) {
        if (w->SurfacePixel(X, Y) != PiecePixel(kCardFace, X - x, Y - kPlayerY)) {
          left = std::min(left, X);
          right = std::max(right, X);
        }
      }
    }
    EXPECT_NEAR((left + right) / 2.0, x + 36, 2.0) << c.text;
  }
}

TEST_F(Table, NamesStandOnTheirSidesAsStored) {
  for (const char* name : {"Player", "tom", "WWWWWWWW", ""}) {
    BareTable();
    std::snprintf(w->setupRecord.playerName, sizeof w->setupRecord.playerName, "%s", name);
    w->DrawNames();
    TBitmap expected = Painted(640, 453, TablePixel);
    Write(expected, 107, 295, name);
    Write(expected, 460 + (72 - TextWidth("Zindy")) / 2, 295, "Zindy");
    EXPECT_EQ(
        Mismatch(*w, TRect{0, 280, 632, 330}, [&](int X, int Y) { return expected.Pixel(X, Y); }),
        "")
        << '"' << name << '"';
  }
}

TEST_F(Table, OnlyTheFirstDrawingOfTheHandAfterADealStartsTheBlinking) {
  w->KillTimer(1);
  w->pendingBookCheck = 1;
  w->DrawPlayerHand();
  EXPECT_TRUE(w->TimerRunning(1));
  EXPECT_EQ(w->pendingBookCheck, 0);
  w->KillTimer(1);
  w->DrawPlayerHand();
  EXPECT_FALSE(w->TimerRunning(1));
}

TEST_F(Table, DrawingLeavesNoContextOrBitmapBehind) {
  const auto before = platform::test::Live();
  w->zindyHand[4] = HandSlot{1, 3};
  w->zindySlotsUsed = 1;
  w->playerHand[4] = HandSlot{1, 2};
  w->playerBooks = 2;
  w->DrawPond();
  w->DrawGoFishSign();
  w->DrawBookPiles();
  w->DrawNames();
  w->DrawZindyHand();
  w->DrawPlayerHand();
  w->RestoreSlotArea(11);
  EXPECT_EQ(platform::test::Live(), before);
}

}  // namespace
}  // namespace zq_test
