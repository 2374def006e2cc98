// What Zindy says during the card game, step by step: the clip, how long her mouth runs and the
// pause after it, read off the sound recorder on the virtual clock.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game_fixture.h"

namespace {

using zq_test::GameTable;

struct Step {
  std::string clip;
  int speakingMs;
  int pauseMs;
};
using Steps = std::vector<Step>;

// Empty when what was said since `mark` is exactly `steps`: the same clips in order, each spoken
// for its speaking time and followed by its pause (the last step's pause is not Zindy's alone:
// whatever follows it runs on, so it is left out).
std::string Mismatch(const GameTable& t, std::size_t mark, const Steps& steps) {
  const std::vector<zq_test::SpokenStep> said = t.SpokenSince(mark);
  std::string all;
  for (const auto& s : said) {
    all +=
        " " + s.clip + "(" + std::to_string(s.speakingMs) + "+" + std::to_string(s.pauseMs) + ")";
  }
  if (said.size() != steps.size()) return "said" + all;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const bool last = i + 1 == steps.size();
    if (said[i].clip != steps[i].clip || said[i].speakingMs != steps[i].speakingMs ||
        (!last && said[i].pauseMs != steps[i].pauseMs)) {
      return "said" + all;
    }
  }
  return {};
}

// Which of `variants` was said; -1 (with a failure) when none was.
int WhichVariant(const GameTable& t, std::size_t mark, const std::vector<Steps>& variants) {
  std::string why;
  for (std::size_t v = 0; v < variants.size(); ++v) {
    const std::string mismatch = Mismatch(t, mark, variants[v]);
    if (mismatch.empty()) return int(v);
    why += "\n  variant " + std::to_string(v) + ": " + mismatch;
  }
  ADD_FAILURE() << "no variant was said:" << why;
  return -1;
}

// Runs `act` on fresh tables with seeds 1, 2, ... and expects every variant to come up.
void ExpectAllVariants(const std::function<void(GameTable&)>& prepare,
                       const std::function<void(GameTable&)>& act,
                       const std::function<std::vector<Steps>(const GameTable&)>& variants) {
  std::set<int> seen;
  for (std::uint32_t seed = 1; seed <= 80; ++seed) {
    GameTable t(GameTable::Opening::Skipped, seed);
    prepare(t);
    const std::vector<Steps> expected = variants(t);
    const std::size_t mark = t.SoundMark();
    act(t);
    const int v = WhichVariant(t, mark, expected);
    if (v < 0) return;
    seen.insert(v);
    if (seen.size() == expected.size()) return;
  }
  ADD_FAILURE() << "only " << seen.size() << " variants came up in 80 games";
}

// Kind 5 reads 3 + 4; kind 1 is worth 3, kind 2 is worth 4.
TEST(Speech, TheAskReadsTheAddendsAndNowAndThenHmmsBeforeSendingHimFishing) {
  ExpectAllVariants(
      [](GameTable& t) {
        t.Lay({.player = {{5, 1}, {2, 1}}, .zindy = {{3, 1}}});
        t.PlayerToAsk();
      },
      [](GameTable& t) { t.ClickCard(t.PlayerSlot(5)); },
      [](const GameTable&) {
        const Steps read = {{"3.wav", 450, 100}, {"plus.wav", 550, 100}, {"4.wav", 450, 500}};
        std::vector<Steps> variants;
        for (bool hmm : {false, true}) {
          for (const Step& fish : {Step{"gofish.wav", 1000, 0}, Step{"pickcard.wav", 1170, 0}}) {
            Steps steps = read;
            if (hmm) steps.push_back({"hmm.wav", 780, 500});
            steps.push_back(fish);
            variants.push_back(steps);
          }
        }
        return variants;
      });
}

TEST(Speech, FishingCallIsWhatAClickOnZindyRepeats) {
  for (std::uint32_t seed = 1; seed <= 4; ++seed) {
    GameTable t(GameTable::Opening::Skipped, seed);
    t.Lay({.player = {{5, 1}}, .zindy = {{3, 1}}});
    t.PlayerToAsk();
    t.ClickCard(t.PlayerSlot(5));
    const std::string fishing = t.ClipsSince(0).back();
    const int expectedCode = fishing == "gofish.wav" ? 3 : 4;
    EXPECT_EQ(t.w.lastSpeech, expectedCode) << fishing;
    EXPECT_EQ(t.w.lastNumber, t.w.cardKinds[5].valueIndex)
        << "the reading records the card's number";
  }
}

TEST(Speech, DrawingTheAskedKindEarnsYouGo) {
  GameTable t;
  // Only kind 1 is left in the pond.
  t.Lay({.player = {{1, 1}, {2, 1}, {3, 3}},
         .zindy = {{2, 3}, {3, 1}},
         .playerBooks = {4, 5},
         .zindyBooks = {6, 7}});
  t.PlayerMustDraw(1);
  const std::size_t mark = t.SoundMark();
  t.ClickPond();
  EXPECT_EQ(Mismatch(t, mark, {{"yougo.wav", 1000, 0}}), "");
  EXPECT_EQ(t.w.lastSpeech, 13);
}

// The draw that completes his last book leaves him nothing to go again with: Zindy announces the
// book, deals him a card and takes her turn, and never says "you go". Kind 1 has one copy left in
// the pond among others; the seeds on which he draws it are the cases.
TEST(Speech, ADrawThatMakesHisLastBookEarnsNoYouGo) {
  int cases = 0;
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    GameTable t(GameTable::Opening::Skipped, seed);
    t.Lay({.player = {{1, 3}}, .zindy = {{2, 2}, {3, 1}}});
    t.PlayerMustDraw(1);
    const std::size_t mark = t.SoundMark();
    t.ClickPond();
    if (t.w.playerBooks != 1) continue;  // he drew another kind
    ++cases;
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::vector<std::string> said = t.ClipsSince(mark);
    ASSERT_GE(said.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(said.begin(), said.begin() + 2),
              (std::vector<std::string>{"ubookof.wav", t.NumberClip(1)}));
    EXPECT_TRUE(said[2] == "gimme.wav" || said[2] == "cardwith.wav") << said[2];
    for (const std::string& clip : said) EXPECT_NE(clip, "yougo.wav");
    EXPECT_EQ(t.TurnState(), GameTable::Turn::ZindyAsked) << t.Describe();
    EXPECT_EQ(t.w.playerSlotsUsed, 1) << "he was dealt one card";
  }
  EXPECT_GE(cases, 3) << "too few seeds drew the book";
}

// About one ask in three, not one in two, has Zindy think aloud before she answers.
TEST(Speech, OneAskInThreeIsFollowedByHmm) {
  GameTable t;
  constexpr int kAsks = 900;
  int hmms = 0;
  for (int ask = 0; ask < kAsks; ++ask) {
    t.Lay({.player = {{5, 1}, {2, 1}}, .zindy = {{3, 1}}});
    t.PlayerToAsk();
    const std::size_t mark = t.SoundMark();
    t.ClickCard(t.PlayerSlot(5));
    for (const std::string& clip : t.ClipsSince(mark)) hmms += clip == "hmm.wav";
  }
  // 300 expected, with a spread of about 14; one in two would give 450.
  EXPECT_GT(hmms, 250);
  EXPECT_LT(hmms, 350);
}

TEST(Speech, ZindyAsksWithGimmeOrCardWithAndTheNumber) {
  ExpectAllVariants(
      [](GameTable& t) {
        t.Lay({.player = {{1, 1}}, .zindy = {{5, 2}}});
      },
      [](GameTable& t) { t.w.ZindyAsks(); },
      [](const GameTable&) {
        return std::vector<Steps>{{{"gimme.wav", 2050, 250}, {"7.wav", 450, 0}},
                                  {{"cardwith.wav", 1820, 250}, {"7.wav", 450, 0}}};
      });
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    GameTable t(GameTable::Opening::Skipped, seed);
    t.Lay({.player = {{1, 1}}, .zindy = {{5, 2}}});
    t.w.ZindyAsks();
    const bool gimme = t.ClipsSince(0).front() == "gimme.wav";
    EXPECT_EQ(t.w.lastSpeech, gimme ? 1 : 2);
    EXPECT_EQ(t.w.lastNumber, t.w.cardKinds[5].valueIndex);
  }
}

TEST(Speech, TurnSpeechIsYourTurnOrTurnNow) {
  ExpectAllVariants(
      [](GameTable& t) {
        t.Lay({.player = {{1, 1}}, .zindy = {{2, 1}}});
      },
      [](GameTable& t) { t.w.TurnSpeech(); },
      [](const GameTable&) {
        return std::vector<Steps>{{{"yourturn.wav", 930, 0}}, {{"turnnow.wav", 900, 0}}};
      });
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    GameTable t(GameTable::Opening::Skipped, seed);
    t.w.TurnSpeech();
    EXPECT_EQ(t.w.lastSpeech, t.ClipsSince(0).front() == "yourturn.wav" ? 14 : 15);
  }
}

// Zindy has asked for kind 1 (worth 3); the child answers wrongly. She reminds him, and nothing
// else changes: she is still waiting for her answer.
struct Reminder {
  const char* name;
  zq_test::Layout layout;
  int clickedKind;  // 0: the pond
  Steps said;
  int lastSpeech;
};

void PrintTo(const Reminder& r, std::ostream* os) { *os << r.name; }

class Reminders : public testing::TestWithParam<Reminder> {};

TEST_P(Reminders, RepeatTheAskAndChangeNothing) {
  const Reminder& r = GetParam();
  GameTable t;
  t.Lay(r.layout);
  t.ZindyAsked(1);
  const std::string before = t.Describe();
  const std::size_t mark = t.SoundMark();
  if (r.clickedKind == 0) {
    t.ClickPond();
  } else {
    t.ClickCard(t.PlayerSlot(r.clickedKind));
  }
  EXPECT_EQ(Mismatch(t, mark, r.said), "");
  EXPECT_EQ(t.w.lastSpeech, r.lastSpeech);
  t.w.lastSpeech = 1;  // the only field a reminder may change
  EXPECT_EQ(t.Describe(), before);
  EXPECT_EQ(t.w.lastNumber, t.w.cardKinds[1].valueIndex);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(WrongAnswers, Reminders, testing::Values(
    Reminder{"another card while holding the asked kind",
             {.player = {{1, 1}, {2, 1}}, .zindy = {{1, 1}, {3, 1}}}, 2,
             {{"comeon.wav", 2150, 500}, {"3.wav", 450, 0}}, 8},
    Reminder{"a card without holding the asked kind",
             {.player = {{2, 1}, {4, 1}}, .zindy = {{1, 1}}}, 2,
             {{"thats.wav", 870, 250}, {"4.wav", 450, 500}, {"gimme.wav", 2050, 250}, {"3.wav", 450, 0}}, 1},
    Reminder{"the pond while holding the asked kind",
             {.player = {{3, 1}, {1, 2}}, .zindy = {{1, 1}}}, 0,
             {{"oops.wav", 1820, 250}, {"gimme.wav", 2050, 250}, {"3.wav", 450, 0}}, 1}));
// clang-format on

TEST(Speech, ZindyDrawingWhatSheAskedForSaysIPickAndAsksAgain) {
  GameTable t;
  // Only kind 1 is left in the pond, and the child holds none.
  t.Lay({.player = {{2, 3}},
         .zindy = {{1, 1}, {2, 1}},
         .playerBooks = {3, 4, 5},
         .zindyBooks = {6, 7}});
  t.ZindyAsked(1);
  const std::size_t mark = t.SoundMark();
  t.ClickPond();
  const auto said = t.SpokenSince(mark);
  ASSERT_EQ(said.size(), 3u) << t.Describe();
  const int asked = t.w.zindyAskedKind;
  const Step ask =
      said[1].clip == "gimme.wav" ? Step{"gimme.wav", 2050, 250} : Step{"cardwith.wav", 1820, 250};
  EXPECT_EQ(Mismatch(t, mark, {{"ipick.wav", 1390, 500}, ask, {t.NumberClip(asked), 450, 0}}), "");
}

// A book: Zindy names it, then it flies to its pile in twelve 100 ms frames (for the child's,
// after a 100 ms look at the bare table where it lay).
struct BookCase {
  Side side;
  zq_test::Layout layout;  // kind 5 (worth 7) makes the book
  Steps said;
  int flightMs;
  int lastSpeech;
};

TEST(Speech, BooksAreAnnouncedWithTheirNumberAndFlyToTheirPile) {
  for (const BookCase& c : {BookCase{Side::Player,
                                     {.player = {{1, 1}, {5, 4}}, .zindy = {{2, 1}}},
                                     {{"ubookof.wav", 1500, 500}, {"7.wav", 450, 0}},
                                     1300,
                                     11},
                            BookCase{Side::Zindy,
                                     {.player = {{1, 1}}, .zindy = {{2, 1}, {5, 4}}},
                                     {{"bookof.wav", 1300, 500}, {"7.wav", 450, 0}},
                                     1200,
                                     12}}) {
    GameTable t;
    t.Lay(c.layout);
    const std::size_t mark = t.SoundMark();
    t.w.CheckBooks(c.side);
    EXPECT_EQ(Mismatch(t, mark, c.said), "");
    ASSERT_EQ(t.SpokenSince(mark).size(), 2u);
    EXPECT_EQ(t.SpokenSince(mark).back().pauseMs, c.flightMs)
        << "after the number comes the flight";
    EXPECT_EQ(t.w.lastSpeech, c.lastSpeech);
    EXPECT_EQ(t.w.lastNumber, t.w.cardKinds[5].valueIndex);
  }
}

TEST(Speech, TheWinnerIsNamedThenThePuzzleSaysHaveFun) {
  struct Ending {
    std::vector<int> playerBooks, zindyBooks;
    Step winner;
  };
  for (const Ending& e : {Ending{{1, 2, 3, 4}, {5, 6, 7}, {"youwon.wav", 1550, 0}},
                          Ending{{1, 2, 3}, {4, 5, 6, 7}, {"iwon.wav", 1990, 0}}}) {
    GameTable t;
    t.Lay({.playerBooks = e.playerBooks, .zindyBooks = e.zindyBooks});
    const std::size_t mark = t.SoundMark();
    t.w.CheckGameEnd();
    EXPECT_EQ(Mismatch(t, mark, {e.winner, {"havefun.wav", 1250, 0}}), "");
  }
}

// Cards fly in twelve 100 ms frames; the child's cards leave his row after a 100 ms look at the
// bare slot. Measured from the click to the first thing Zindy says next.
struct Pacing {
  const char* name;
  zq_test::Layout layout;
  bool zindyAsked;  // else he must draw kind 1
  int clickedKind;  // 0: the pond
  int silentMs;
};

TEST(Speech, CardFlightsHoldTheClockForTwelveFrames) {
  for (const Pacing& p :
       {Pacing{"he hands over his cards, she asks again",
               {.player = {{1, 1}, {2, 1}}, .zindy = {{1, 1}, {3, 1}}},
               true,
               1,
               1300},
        Pacing{
            "she draws from the pond, his turn",
            {.player = {{2, 3}}, .zindy = {{1, 1}}, .playerBooks = {3, 4, 5}, .zindyBooks = {6, 7}},
            true,
            0,
            1200},
        Pacing{"he draws from the pond and goes again",
               {.player = {{1, 1}, {2, 1}, {3, 3}},
               .zindy = {{2, 3}, {3, 1}},
               .playerBooks = {4, 5},
               .zindyBooks = {6, 7}},
               false,
               0,
               1200}}) {
    GameTable t;
    t.Lay(p.layout);
    if (p.zindyAsked) {
      t.ZindyAsked(1);
    } else {
      t.PlayerMustDraw(1);
    }
    const std::uint32_t start = platform::GetTickCount();
    const std::size_t mark = t.SoundMark();
    t.Click(p.clickedKind ? GameTable::CardPlace(t.PlayerSlot(p.clickedKind)) : GameTable::kPond);
    const auto said = t.SoundsSince(mark);
    ASSERT_FALSE(said.empty()) << p.name;
    EXPECT_EQ(said.front().tick - start, std::uint32_t(p.silentMs)) << p.name;
  }
}

// Taking her cards: the reading, then the cards fly, and nothing is said.
TEST(Speech, TakingHerCardsFliesThemAfterTheReading) {
  GameTable t;
  t.Lay({.player = {{1, 1}, {2, 1}}, .zindy = {{1, 1}, {3, 1}}});
  t.PlayerToAsk();
  t.w.KillTimer(1);  // no blink after the click
  const std::size_t mark = t.SoundMark();
  t.ClickCard(t.PlayerSlot(1));
  const auto said = t.SpokenSince(mark);
  ASSERT_GE(said.size(), 3u);
  EXPECT_EQ(said.back().pauseMs, 500 + 1200) << "the reading's pause, then the flight";
  EXPECT_EQ(t.w.lastSpeech, 13);
}

// A click on Zindy says again what she said last, with the number of that utterance.
struct Repeat {
  int lastSpeech;
  Steps said;
};

void PrintTo(const Repeat& r, std::ostream* os) { *os << "lastSpeech " << r.lastSpeech; }

class ClickOnZindy : public testing::TestWithParam<Repeat> {};

TEST_P(ClickOnZindy, RepeatsTheLastUtterance) {
  const Repeat& r = GetParam();
  for (bool herTurn : {false, true}) {
    GameTable t;
    t.Lay({.player = {{1, 1}}, .zindy = {{2, 1}}});
    if (herTurn) {
      t.ZindyAsked(2);
    } else {
      t.PlayerToAsk();
    }
    t.w.lastSpeech = r.lastSpeech;
    t.w.lastNumber = 8;  // "7.wav"
    const std::string before = t.Describe();
    const std::size_t mark = t.SoundMark();
    t.ClickZindy();
    EXPECT_EQ(Mismatch(t, mark, r.said), "") << (herTurn ? "her turn" : "his turn");
    EXPECT_EQ(t.Describe(), before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryCode, ClickOnZindy,
    testing::Values(Repeat{1, {{"gimme.wav", 2050, 250}, {"7.wav", 450, 0}}},
                    Repeat{2, {{"cardwith.wav", 1820, 250}, {"7.wav", 450, 0}}},
                    Repeat{3, {{"gofish.wav", 1000, 0}}}, Repeat{4, {{"pickcard.wav", 1170, 0}}},
                    Repeat{8, {{"comeon.wav", 2150, 500}, {"7.wav", 450, 0}}},
                    Repeat{11, {{"ubookof.wav", 1500, 500}, {"7.wav", 450, 0}}},
                    Repeat{12, {{"bookof.wav", 1300, 500}, {"7.wav", 450, 0}}},
                    Repeat{13, {{"yougo.wav", 1000, 0}}}, Repeat{14, {{"yourturn.wav", 930, 0}}},
                    Repeat{15, {{"turnnow.wav", 900, 0}}}, Repeat{0, {}}, Repeat{5, {}},
                    Repeat{9, {}}, Repeat{16, {}}, Repeat{-1, {}}),
    [](const testing::TestParamInfo<Repeat>& info) {
      return "Code" + std::to_string(info.param.lastSpeech < 0 ? 99 : info.param.lastSpeech);
    });

// A new game starts with nothing to repeat, whatever Zindy said in the game before.
TEST(Speech, ClickingZindyInANewGameDoesNotRepeatTheLastGamesLine) {
  GameTable t;
  t.Lay({.player = {{1, 1}}, .zindy = {{5, 2}}});
  t.w.ZindyAsks();
  std::size_t mark = t.SoundMark();
  t.ClickZindy();
  ASSERT_FALSE(t.ClipsSince(mark).empty()) << "she should repeat her ask in this game";

  t.w.NewGame();  // not drawn yet: the deal's books are not announced
  mark = t.SoundMark();
  t.ClickZindy();
  EXPECT_EQ(t.ClipsSince(mark), std::vector<std::string>{});
  EXPECT_EQ(t.w.lastSpeech, 0);
}

TEST(Speech, ClickingZindyBeforeSheSaidAnythingInANewGameSaysNothing) {
  // A deal that held a book has her announce it at once: take a deal without one.
  for (std::uint32_t seed = 1; seed < 100; ++seed) {
    GameTable t(GameTable::Opening::Real, seed);
    if (t.w.playerBooks + t.w.zindyBooks != 0) continue;
    ASSERT_EQ(t.w.lastSpeech, 0);
    const std::size_t mark = t.SoundMark();
    t.ClickZindy();
    EXPECT_TRUE(t.ClipsSince(mark).empty());
    return;
  }
  FAIL() << "every deal held a book";
}

}  // namespace
