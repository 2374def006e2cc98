// Whole games and their puzzles played from the keyboard alone: the arrow keys find the place a
// right-answering child would click, Enter presses it; the puzzle is cut into four with its
// button, looked at with the hint held, solved by swapping with Tab and Enter, and left for a new
// game.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "invariants.h"
#include "keys.h"
#include "right_answer.h"

namespace {

using namespace zq_test;

std::vector<std::uint32_t> Board(const TQuorbleWindow& w) {
  std::vector<std::uint32_t> pixels;
  for (int y = w.boardTop; y < w.boardTop + w.boardHeight; y += 7)
    for (int x = w.boardLeft; x < w.boardLeft + w.boardWidth; x += 7)
      pixels.push_back(w.SurfacePixel(x, y));
  return pixels;
}

TPoint PieceMiddle(const TQuorbleWindow& w, int slot) {
  return TPoint{w.boardSlot[slot].x + w.pieceWidth / 2, w.boardSlot[slot].y + w.pieceHeight / 2};
}

// Plays the game on the table to its end; false (with a failure added) when the keys could not.
bool PlayToTheEnd(GameTable& t) {
  for (int presses = 0; !t.w.puzzleMode; ++presses) {
    if (presses == 400) {
      ADD_FAILURE() << "the game did not end: " << t.Describe();
      return false;
    }
    const TPoint target = RightClick(t.w);
    if (!ArrowTo(t.w, target)) {
      ADD_FAILURE() << "the arrows did not reach (" << target.x << ", " << target.y << ")";
      return false;
    }
    Key(t.w, presses % 2 ? VK_RETURN : VK_SPACE);
    if (const std::string broken = BrokenInvariant(t.w); !broken.empty()) {
      ADD_FAILURE() << broken << ": " << t.Describe();
      return false;
    }
  }
  return true;
}

TEST(KeyboardGame, TwoWholeGamesAndTheirPuzzlesFromTheKeyboardAlone) {
  for (const std::uint32_t seed : {11u, 12u}) {
    SCOPED_TRACE(seed);
    GameTable t(GameTable::Opening::Real, seed);
    ASSERT_TRUE(PlayToTheEnd(t));
    EXPECT_EQ(t.w.playerBooks + t.w.zindyBooks, 7);
    EXPECT_TRUE(GameTable::ErrorBoxes().empty());

    // The mark waits on button 4.
    Key(t.w, VK_RETURN);
    ASSERT_EQ(t.w.pieceCount, 4);
    const auto pieces = Board(t.w);

    // The hint shows the picture for as long as Enter is held on its button.
    ASSERT_TRUE(ArrowTo(t.w, TPoint{300, 430}));
    KeyDown(t.w, VK_RETURN);
    KeyDown(t.w, VK_RETURN, KF_REPEAT);
    EXPECT_NE(Board(t.w), pieces);
    EXPECT_EQ(t.w.hintShown, 1);
    KeyUp(t.w, VK_RETURN);
    EXPECT_EQ(t.w.hintShown, 0);
    EXPECT_EQ(Board(t.w), pieces);

    // Each piece is brought home by a swap: Tab to its slot, Enter, Tab to where it lies, Enter.
    for (int slot = 1; slot <= 4 && t.w.puzzleMode; ++slot) {
      if (t.w.arrangement[slot] == slot) continue;
      int from = 1;
      while (t.w.arrangement[from] != slot) ++from;
      ASSERT_TRUE(TabTo(t.w, PieceMiddle(t.w, slot)));
      Key(t.w, VK_RETURN);
      ASSERT_TRUE(TabTo(t.w, PieceMiddle(t.w, from)));
      Key(t.w, VK_RETURN);
    }
    EXPECT_FALSE(t.w.puzzleMode) << "the solved puzzle deals a new game";
    EXPECT_EQ(t.w.gameInProgress, 1);
    const auto clips = t.ClipsSince(0);
    EXPECT_NE(std::find(clips.begin(), clips.end(), "backgame.wav"), clips.end());
    EXPECT_FALSE(t.w.FocusMark().IsEmpty());
    ASSERT_TRUE(PlayToTheEnd(t)) << "and the next game plays as well";
  }
}

// Any key at any moment, held or not, on both screens: the game keeps its invariants, nothing is
// reported as broken, and a shown mark frames a place on the picture.
TEST(KeyboardGame, KeysAtRandomKeepTheGameWhole) {
  const unsigned keys[] = {VK_LEFT, VK_RIGHT, VK_UP,   VK_DOWN, VK_TAB,     VK_TAB, VK_RETURN,
                           VK_SPACE, VK_APPS, 'R',     VK_ESCAPE, VK_F2,   'T',    'X'};
  for (const std::uint32_t seed : {21u, 22u, 23u}) {
    SCOPED_TRACE(seed);
    GameTable t(GameTable::Opening::Skipped, seed);
    std::mt19937 random(seed);
    int puzzles = 0;
    for (int n = 0; n < 3000; ++n) {
      const unsigned key = keys[random() % std::size(keys)];
      const unsigned flags = (random() % 2 ? KF_SHIFT : 0) | (random() % 4 == 0 ? KF_REPEAT : 0);
      if (random() % 3 == 0) {
        KeyDown(t.w, key, flags);  // released later, or never
      } else {
        Key(t.w, key, flags);
      }
      puzzles += t.w.puzzleMode;
      if (const std::string broken = BrokenInvariant(t.w); !broken.empty()) {
        FAIL() << "after key " << n << ": " << broken << "\n  " << t.Describe();
      }
      const TRect m = t.w.FocusMark();
      ASSERT_TRUE(m.IsEmpty() || (m.left >= 0 && m.top >= 0 && m.right <= kSurfaceWidth &&
                                  m.bottom <= kSurfaceHeight))
          << "after key " << n;
    }
    EXPECT_TRUE(GameTable::ErrorBoxes().empty());
    EXPECT_GT(puzzles, 0) << "the keys reached the puzzle";
    if (!t.w.CaptionsShown()) Key(t.w, VK_F2);  // the captions setting as it was
  }
}

}  // namespace
