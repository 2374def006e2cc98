// The board: the grid of each piece count, the cut of the picture, the shuffle, and the count
// buttons.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "puzzle_fixture.h"

namespace zq_puzzle_test {
namespace {

constexpr int kCounts[] = {1, 4, 8, 16, 32};

struct GridCase {
  int count, columns, rows, width, height;
  TPoint secondSlot;  // slot 2 (or 1 for a single piece): one pixel left of the exact multiple
  TPoint lastSlot;
};
constexpr GridCase kGrids[] = {
    {1, 1, 1, 552, 320, {41, 47}, {41, 47}},    {4, 2, 2, 276, 160, {316, 47}, {316, 206}},
    {8, 4, 2, 138, 160, {178, 47}, {454, 206}}, {16, 4, 4, 138, 80, {178, 47}, {454, 286}},
    {32, 8, 4, 69, 80, {109, 47}, {523, 286}},
};

using PuzzleBoard = PuzzleTest;

TEST_F(PuzzleBoard, EachCountCutsTheBoardIntoItsGridAndPicturePiecesMatchTheirSlots) {
  OpenPuzzle();
  for (const GridCase& g : kGrids) {
    SCOPED_TRACE(g.count);
    window->SetPieceCount(g.count);
    EXPECT_EQ(window->pieceCount, g.count);
    EXPECT_EQ(window->pieceColumns, g.columns);
    EXPECT_EQ(window->pieceRows, g.rows);
    EXPECT_EQ(window->pieceWidth, g.width);
    EXPECT_EQ(window->pieceHeight, g.height);
    EXPECT_EQ(window->boardSlot[1], (TPoint{41, 47}));
    EXPECT_EQ(window->boardSlot[std::min(2, g.count)], g.secondSlot);
    EXPECT_EQ(window->boardSlot[g.count], g.lastSlot);
    for (int k = 1; k <= g.count; ++k) {
      EXPECT_EQ(window->boardSlot[k],
                (TPoint{41 + window->pieceSource[k].x, 47 + window->pieceSource[k].y}))
          << "slot " << k;
    }
  }
}

// Every pixel inside every slot (the frames aside) against the picture: a piece cut or placed one
// pixel off shows as a seam or a shift.
void ExpectSolvedBoardShowsThePicture(const TQuorbleWindow& w, int count) {
  int wrong = 0;
  for (int k = 1; k <= count; ++k) {
    for (int y = 2; y < w.pieceHeight - 2; ++y) {
      for (int x = 2; x < w.pieceWidth - 2; ++x) {
        const int sx = w.boardSlot[k].x + x, sy = w.boardSlot[k].y + y;
        if (w.SurfacePixel(sx, sy) != w.bmpPicture[1].Pixel(sx - 41, sy - 47) && wrong++ < 5) {
          ADD_FAILURE() << count << " pieces: slot " << k << " differs from the picture at (" << sx
                        << ", " << sy << ")";
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0) << count << " pieces";
}

class PuzzleSolvedBoard : public PuzzleTest, public testing::WithParamInterface<bool> {};

TEST_P(PuzzleSolvedBoard, ShowsThePictureWithoutSeams) {
  if (GetParam()) {
    window->bmpPicture[1] = TBitmap::Load("BITMAP_30");
    if (!window->bmpPicture[1]) GTEST_SKIP() << "the art is not built";
  }
  OpenPuzzle();
  for (int count : kCounts) {
    window->SetPieceCount(count);
    std::vector<int> solved(count);
    for (int k = 1; k <= count; ++k) solved[k - 1] = k;
    Arrange(solved);
    ExpectSolvedBoardShowsThePicture(*window, count);
  }
}
INSTANTIATE_TEST_SUITE_P(Pictures, PuzzleSolvedBoard, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Art" : "CodedPicture"; });

TEST_F(PuzzleBoard, EverySlotShowsThePieceTheShuffleDealtIt) {
  OpenPuzzle();
  for (int count : kCounts) {
    window->SetPieceCount(count);
    for (int k = 1; k <= count; ++k) {
      for (TPoint d : {TPoint{2, 2}, TPoint{window->pieceWidth - 3, window->pieceHeight - 3}}) {
        const TPoint p = Inside(k, d.x, d.y);
        EXPECT_EQ(At(p), PictureAt(1, window->arrangement[k], k, p))
            << count << " pieces, slot " << k;
      }
      EXPECT_EQ(At(OnFrame(k)), kBlue) << count << " pieces, slot " << k;
    }
  }
}

TEST_F(PuzzleBoard, ShuffleDealsAPermutationWithAtMostTheLastPieceInItsOwnSlot) {
  OpenPuzzle();
  for (std::uint32_t s = 1; s <= 100; ++s) {
    window->Seed(s);
    for (int count : kCounts) {
      window->arrangedCount = 0;  // a new puzzle each time, as NewGame leaves it
      window->SetPieceCount(count);
      std::set<int> pieces;
      int inPlace = 0;
      for (int k = 1; k <= count; ++k) {
        pieces.insert(window->arrangement[k]);
        inPlace += window->arrangement[k] == k;
      }
      ASSERT_EQ(pieces.size(), std::size_t(count)) << "seed " << s << ", " << count << " pieces";
      ASSERT_EQ(*pieces.begin(), 1);
      ASSERT_EQ(*pieces.rbegin(), count);
      ASSERT_LE(inPlace, 1) << "seed " << s << ", " << count << " pieces";
      if (count == 1) {
        ASSERT_EQ(window->arrangement[1], 1);
      }
    }
  }
}

// The shuffle replayed on the numbers the generator gives: slot first, then piece, each drawn
// again while taken, and a piece drawn again when it would land in its own slot, except for the
// last one placed, which takes whatever piece is left. So only the last slot filled may start
// solved.
TEST_F(PuzzleBoard, OnlyTheLastPiecePlacedMayLandInItsOwnSlot) {
  OpenPuzzle();
  int lastInPlace = 0;
  for (std::uint32_t s = 1; s <= 200; ++s) {
    for (int count : {4, 8, 16, 32}) {
      window->Seed(s);
      std::vector<int> numbers(4096);
      for (int& n : numbers) n = window->Random();
      std::size_t next = 0;
      auto random = [&](int n) { return numbers.at(next++) % n; };
      std::vector<int> expected(count + 1);
      std::vector<bool> slotTaken(count + 1), pieceTaken(count + 1);
      int last = 0;
      for (int placed = 0; placed < count; ++placed) {
        int slot = random(count) + 1;
        while (slotTaken[slot]) slot = random(count) + 1;
        slotTaken[slot] = true;
        int piece = random(count) + 1;
        while (pieceTaken[piece] || (placed < count - 1 && piece == slot)) {
          piece = random(count) + 1;
        }
        pieceTaken[piece] = true;
        expected[slot] = piece;
        last = slot;
      }

      window->Seed(s);
      window->arrangedCount = 0;  // a new puzzle each time
      window->SetPieceCount(count);
      SCOPED_TRACE("seed " + std::to_string(s) + ", " + std::to_string(count) + " pieces");
      for (int k = 1; k <= count; ++k) {
        ASSERT_EQ(window->arrangement[k], expected[k]) << "slot " << k;
        if (k != last) {
          ASSERT_NE(window->arrangement[k], k) << "slot " << k << " is not the last one filled";
        }
      }
      lastInPlace += window->arrangement[last] == last;
    }
  }
  EXPECT_GT(lastInPlace, 0) << "the last piece never landed in its own slot";
}

TEST_F(PuzzleBoard, TheOpeningBoardShowsTheWholePictureInOneFrame) {
  OpenPuzzle();
  EXPECT_EQ(At({5, 5}), window->bmpPuzzleBackground.Pixel(5, 5));
  EXPECT_EQ(At({300, 400}), window->bmpPuzzleBackground.Pixel(300, 400));
  ExpectSolvedBoardShowsThePicture(*window, 1);
  EXPECT_EQ(At({300, 47}), kBlue);
  EXPECT_EQ(At({41, 300}), kBlue);
}

TEST_F(PuzzleBoard, TheCountButtonOfTheBoardOnScreenDoesNothing) {
  OpenPuzzle();
  PressCount(8);
  ClickSlot(3);  // highlighted: a reshuffle or a redraw would show
  const std::vector<int> before(window->arrangement + 1, window->arrangement + 9);
  const TColor frame = At(OnFrame(3));
  ASSERT_EQ(frame, kRed);
  platform::test::ClearSoundLog();

  PressCount(8);
  EXPECT_EQ(std::vector<int>(window->arrangement + 1, window->arrangement + 9), before);
  EXPECT_EQ(At(OnFrame(3)), kRed);
  EXPECT_EQ(window->selected[3], 1);
  EXPECT_TRUE(platform::test::SoundLog().empty());

  PressCount(16);  // another count deals a new board and forgets the highlight
  EXPECT_EQ(window->pieceCount, 16);
  EXPECT_EQ(SelectedCount(), 0);
  EXPECT_EQ(At(OnFrame(3)), kBlue);
}

}  // namespace
}  // namespace zq_puzzle_test
