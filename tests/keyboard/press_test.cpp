// Keys that press places: Enter and Space as the left button, Menu and R as the right one, F1 and
// Escape on the screen's help button and its way out; held keys press once; the mouse flush; the
// key word typed among keys of keyboard play; F2 for the captions.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "keys.h"

namespace {

using namespace zq_test;
using platform::test::ModalRecord;

// Cards of kinds 1, 2 and 3 in slots 4, 3 and 5; Zindy holds kinds 2, 4 and 5.
void LayHands(GameTable& t) {
  t.Lay({.player = {{1, 1}, {2, 2}, {3, 1}}, .zindy = {{2, 1}, {4, 1}, {5, 1}}});
}

// The last card of the game, then the puzzle.
void OpenPuzzle(GameTable& t) {
  t.Lay({.player = {{1, 3}}, .playerBooks = {2, 3, 4}, .zindyBooks = {5, 6, 7}});
  t.PlayerMustDraw(1);
  t.ClickPond();
  ASSERT_TRUE(t.w.puzzleMode);
}

std::vector<std::string> Modals() {
  std::vector<std::string> shown;
  for (const ModalRecord& r : platform::test::ModalLog()) {
    shown.push_back(r.kind == ModalRecord::Kind::Dialog ? "dialog " + std::to_string(r.resourceId)
                                                        : r.text);
  }
  return shown;
}

struct Outcome {
  std::string state;
  std::vector<std::string> clips;
  std::vector<std::string> modals;
};

// One state of the game and one press on a place: by the mouse, or by the keys alone.
Outcome Press(const std::function<void(GameTable&)>& lay, TPoint place, bool right, bool keys) {
  GameTable t(GameTable::Opening::Skipped, 7);
  lay(t);
  const std::size_t mark = t.SoundMark();
  if (keys) {
    Key(t.w, VK_TAB);
    EXPECT_TRUE(ArrowTo(t.w, place));
    Key(t.w, right ? unsigned('R') : VK_RETURN);
  } else {
    t.Click(place, right);
  }
  return {t.Describe(), t.ClipsSince(mark), Modals()};
}

TEST(KeyPress, DoesWhatAClickOnTheFocusedPlaceDoes) {
  const std::function<void(GameTable&)> states[] = {
      [](GameTable& t) {
        LayHands(t);
        t.PlayerToAsk();
      },
      [](GameTable& t) {
        LayHands(t);
        t.PlayerMustDraw(1);
      },
      [](GameTable& t) {
        LayHands(t);
        t.ZindyAsked(4);  // he lacks it: the pond is the right answer
      },
      [](GameTable& t) {
        LayHands(t);
        t.ZindyAsked(2);
      },
  };
  const TPoint places[] = {GameTable::CardPlace(3), GameTable::CardPlace(4),
                           GameTable::CardPlace(5), GameTable::kPond, GameTable::kZindy};
  for (int s = 0; s < int(std::size(states)); ++s) {
    for (const TPoint place : places) {
      for (const bool right : {false, true}) {
        SCOPED_TRACE("state " + std::to_string(s) + " at (" + std::to_string(place.x) + ", " +
                     std::to_string(place.y) + ")" + (right ? " right" : ""));
        const Outcome click = Press(states[s], place, right, false);
        const Outcome key = Press(states[s], place, right, true);
        EXPECT_EQ(key.state, click.state);
        EXPECT_EQ(key.clips, click.clips);
        EXPECT_EQ(key.modals, click.modals);
      }
    }
  }
}

TEST(KeyPress, SpaceAndTheMenuKeyAreEnterAndR) {
  for (const auto& [key, twin] : {std::pair{VK_SPACE, VK_RETURN}, std::pair{VK_APPS, unsigned('R')}}) {
    std::vector<std::string> said[2];
    for (const unsigned k : {key, twin}) {
      GameTable t(GameTable::Opening::Skipped, 7);
      LayHands(t);
      t.PlayerToAsk();
      Key(t.w, VK_TAB);
      Key(t.w, k);
      said[k == twin] = t.ClipsSince(0);
    }
    EXPECT_EQ(said[0], said[1]);
    EXPECT_FALSE(said[0].empty());
  }
}

TEST(KeyPress, ClicksMadeWhileZindySpeaksAreThrownAwayAsAfterAClick) {
  GameTable t;
  LayHands(t);
  t.PlayerToAsk();
  Key(t.w, VK_TAB);  // card 3: kind 2, which Zindy holds
  Key(t.w, VK_TAB);  // card 4: kind 1, which she lacks
  const std::size_t mark = t.SoundMark();
  platform::test::Post(t.w, TMessage{WM_KEYDOWN, VK_RETURN, {}});
  platform::test::PostClick(t.w, GameTable::kZindy.x, GameTable::kZindy.y);
  platform::test::Post(t.w, TMessage{WM_KEYUP, VK_RETURN, {}});
  platform::test::ProcessMessages();
  const auto clips = t.ClipsSince(mark);
  ASSERT_FALSE(clips.empty());
  EXPECT_TRUE(clips.back() == "gofish.wav" || clips.back() == "pickcard.wav") << clips.back();
  EXPECT_EQ(t.TurnState(), GameTable::Turn::PlayerMustDraw);
  // The same click after the key has been handled is a click of its own.
  t.ClickZindy();
  EXPECT_EQ(t.ClipsSince(mark).size(), clips.size() + 1);
}

TEST(KeyPress, AHeldKeyPressesOnceButMovesOnAndOn) {
  GameTable t;
  LayHands(t);
  t.PlayerMustDraw(1);  // a click on Zindy says "go fish" again
  Key(t.w, VK_TAB);
  ASSERT_TRUE(ArrowTo(t.w, GameTable::kZindy));
  const std::size_t mark = t.SoundMark();
  KeyDown(t.w, VK_RETURN);
  for (int i = 0; i < 5; ++i) KeyDown(t.w, VK_RETURN, KF_REPEAT);
  KeyUp(t.w, VK_RETURN);
  EXPECT_EQ(t.ClipsSince(mark), std::vector<std::string>{"gofish.wav"});

  KeyDown(t.w, VK_TAB);
  KeyDown(t.w, VK_TAB, KF_REPEAT);
  KeyUp(t.w, VK_TAB);
  EXPECT_EQ(t.w.FocusMark(), kStopMark);
}

TEST(KeyPress, F1AndEscapeAreTheScreensHelpAndWayOut) {
  struct Case {
    const char* what;
    bool puzzle;
    std::vector<unsigned> keys;
    std::string shown;
  } cases[] = {
      {"Escape on the table", false, {VK_ESCAPE}, "Do you want to quit?"},
      {"Enter on the stop button", false, {VK_TAB, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RETURN},
       "Do you want to quit?"},
      {"Space on the stop button", false, {VK_TAB, VK_TAB, VK_TAB, VK_TAB, VK_TAB, VK_TAB, VK_TAB,
       VK_SPACE}, "Do you want to quit?"},
      {"F1 on the table", false, {VK_F1}, "dialog 104"},
      {"Escape on the puzzle", true, {VK_ESCAPE}, "Do you want to go back to Zindy?"},
      {"F1 on the puzzle", true, {VK_F1}, "Select which puzzle you want to work with by"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameTable t;
    LayHands(t);
    t.PlayerToAsk();
    if (c.puzzle) OpenPuzzle(t);
    // The help dialog is left with Cancel, every question answered No.
    platform::test::SetModalScript([](const ModalRecord& r) {
      if (r.kind == ModalRecord::Kind::Dialog) return IDCANCEL;
      return (r.type & 0xF) == MB_YESNO ? IDNO : IDOK;
    });
    platform::test::ClearModalLog();
    for (const unsigned key : c.keys) Key(t.w, key);
    ASSERT_FALSE(Modals().empty());
    EXPECT_EQ(Modals().front().substr(0, c.shown.size()), c.shown);
  }
}

// A piece chosen by a key or a click keeps its frame and edging around the mark; the edging goes
// when the frame is drawn blue again (the swap, a redraw after the hint) or leaves the screen.
TEST(KeyPress, AChosenPieceShowsItIsChosenUnderTheMark) {
  GameTable t;
  t.Answer("Do you want to go back to Zindy?", IDYES);
  OpenPuzzle(t);
  t.Click(TPoint{68, 430});  // four pieces
  auto slot = [&](int k) {
    const TPoint at = t.w.boardSlot[k];
    return TRect{at.x, at.y, at.x + t.w.pieceWidth, at.y + t.w.pieceHeight};
  };
  auto centre = [&](int k) {
    return TPoint{(slot(k).left + slot(k).right) / 2, (slot(k).top + slot(k).bottom) / 2};
  };
  auto post = [&](unsigned message, TPoint at) {
    platform::test::Post(t.w, TMessage{message, 0, at});
    platform::test::ProcessMessages();
  };
  using Marks = std::vector<TRect>;

  Key(t.w, VK_TAB);
  ASSERT_TRUE(ArrowTo(t.w, centre(2)));
  Key(t.w, VK_RETURN);
  EXPECT_EQ(t.w.selected[2], 1);
  EXPECT_EQ(t.w.ChosenMarks(), Marks{slot(2)});
  const TRect mark = t.w.FocusMark();
  EXPECT_EQ(mark, (TRect{slot(2).left + 5, slot(2).top + 5, slot(2).right - 5, slot(2).bottom - 5}))
      << "inside the frame (2 pixels) and the edging (3)";
  EXPECT_EQ(t.w.SurfacePixel(slot(2).left + 20, slot(2).top), 0xFF0000u) << "the red frame is drawn";

  post(WM_LBUTTONDOWN, TPoint{300, 430});  // the hint covers the frames
  EXPECT_EQ(t.w.ChosenMarks(), Marks{});
  post(WM_LBUTTONUP, TPoint{5, 5});  // frames come back blue, the choice is kept for the next click
  EXPECT_EQ(t.w.ChosenMarks(), Marks{});
  EXPECT_EQ(t.w.selected[2], 1);

  t.Click(centre(3));  // the swap
  EXPECT_EQ(t.w.ChosenMarks(), Marks{});
  t.Click(centre(1));
  EXPECT_EQ(t.w.ChosenMarks(), Marks{slot(1)});
  t.Click(centre(1));
  EXPECT_EQ(t.w.ChosenMarks(), Marks{});
  t.Click(centre(4));
  Key(t.w, VK_ESCAPE);  // back to Zindy
  ASSERT_FALSE(t.w.puzzleMode);
  EXPECT_EQ(t.w.ChosenMarks(), Marks{});
}

TEST(KeyPress, YesToTheQuitQuestionAskedByEnterQuits) {
  GameTable t;
  LayHands(t);
  t.PlayerToAsk();
  t.Answer("Do you want to quit?", IDYES);
  Key(t.w, VK_TAB);
  ASSERT_TRUE(ArrowTo(t.w, TPoint{600, 421}));
  Key(t.w, VK_RETURN);
  EXPECT_FALSE(t.w.TimerRunning(1)) << "the close handler ran";
  EXPECT_EQ(platform::test::Live().bitmaps, 0);
}

TEST(KeyPress, TheKeyWordStillShowsTheHiddenMessageAfterKeysOfKeyboardPlay) {
  GameTable t;
  LayHands(t);
  t.PlayerToAsk();
  for (const unsigned key : {VK_RIGHT, VK_TAB, VK_TAB, VK_DOWN, VK_ESCAPE}) Key(t.w, key);
  Key(t.w, VK_TAB, KF_SHIFT);
  const TRect mark = t.w.FocusMark();
  platform::test::ClearModalLog();
  Type(t.w, "tabby");
  EXPECT_EQ(Modals(), std::vector<std::string>{"Zindy's Quorble V2.0, made with purrs!"});
  EXPECT_EQ(t.w.FocusMark(), mark) << "the letters of the word move nothing";
}

TEST(CaptionKey, F2TurnsTheCaptionsOffAndOnForThisRunAndTheNext) {
  {
    GameTable t;
    EXPECT_TRUE(t.w.CaptionsShown());
    Key(t.w, VK_F2);
    EXPECT_FALSE(t.w.CaptionsShown());
    KeyDown(t.w, VK_F2, KF_REPEAT);
    EXPECT_FALSE(t.w.CaptionsShown()) << "a held key switches once";
    KeyUp(t.w, VK_F2);
  }
  {
    GameTable next;
    EXPECT_FALSE(next.w.CaptionsShown());
    Key(next.w, VK_F2);
    EXPECT_TRUE(next.w.CaptionsShown());
  }
  GameTable last;
  EXPECT_TRUE(last.w.CaptionsShown());
}

}  // namespace
