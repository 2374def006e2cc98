// Speech timing and Zindy's mouth: which frames show, for how long, and the busy wait.
#include <climits>
#include <string>

#include "table_fixture.h"

namespace zq_test {
namespace {

using platform::GetTickCount;
using platform::test::UseVirtualClock;

constexpr TRect kMouth{296, 76, 336, 104};

char MouthFrame(const TFrameWindow& w) {
  switch (PieceAt(w, kMouth.left, kMouth.top).piece) {
    case kMouthClosed:
      return 'C';
    case kMouthHalf:
      return 'H';
    case kMouthOpen:
      return 'O';
    default:
      return '.';
  }
}

class Mouth : public TableTest {};

TEST_F(Mouth, FramesFollowTheCycleAndComeToRestClosed) {
  struct Case {
    int speakingMs;
    std::string frames;
  } cases[] = {
      {450, "CHO"},                                      // a number word
      {2150, "CHOHCOHOCHO"},                             // the whole cycle, then three more
      {0, ""},                                           // already over: the rest only
      {60000, "CHOHCOHOCHOHCOHOCHOHCOHOCHOHCOHOHCOHO"},  // four cycles and the end of a fifth
  };
  for (const Case& c : cases) {
    const std::uint32_t start = GetTickCount();
    FrameRecorder<char> frames([this] { return MouthFrame(*w); });
    w->Say(clipComeOn, c.speakingMs);
    EXPECT_EQ(std::string(frames.samples.begin(), frames.samples.end()), c.frames) << c.speakingMs;
    for (std::size_t n = 0; n < frames.ticks.size(); ++n) {
      EXPECT_EQ(frames.ticks[n] - start, 200 * n) << c.speakingMs << " ms, frame " << n;
    }
    EXPECT_EQ(MouthFrame(*w), 'C') << c.speakingMs << " ms: at rest";
  }
}

// Every frame is shown for 200 ms, and the mouth stops at the first frame that would start at
// or after the end of the speaking time: at most 37 frames.
TEST_F(Mouth, MovesUntilTheSpeakingTimeHasPassed) {
  struct Case {
    int speakingMs, busyMs;
  } cases[] = {{450, 600}, {2150, 2200}, {2010, 2200}, {200, 200},   {201, 400},
               {1, 200},   {0, 0},       {-30, 0},     {7400, 7400}, {60000, 7400}};
  for (const Case& c : cases) {
    const std::uint32_t start = GetTickCount();
    w->Say(clipHmm, c.speakingMs);
    EXPECT_EQ(GetTickCount() - start, std::uint32_t(c.busyMs)) << c.speakingMs << " ms";
    EXPECT_EQ(w->speechStartTick, start);
    EXPECT_EQ(w->speechEndTick, start + std::uint32_t(c.speakingMs));
    EXPECT_EQ(MouthFrame(*w), 'C');
  }
}

TEST_F(Mouth, ANumberWordIsFourHundredFiftyMillisecondsThenItsPause) {
  const std::uint32_t start = GetTickCount();
  w->SayNumber(5, 100);
  EXPECT_EQ(w->speechEndTick - w->speechStartTick, 450u);
  EXPECT_EQ(GetTickCount() - start, 600u + 100u);
  ASSERT_FALSE(platform::test::SoundLog().empty());
  EXPECT_EQ(platform::test::SoundLog().back().tick, start);
}

TEST_F(Mouth, KeepsItsTimeAcrossTheTickCounterWrapping) {
  UseVirtualClock(0xFFFFFF00u);
  w->SayNumber(1);
  EXPECT_EQ(GetTickCount(), 0xFFFFFF00u + 600u);
  w->Wait(0x300);
  EXPECT_EQ(GetTickCount(), 0xFFFFFF00u + 0x258u + 0x300u);
}

TEST_F(Mouth, WaitReturnsAfterItsTimeAndAtOnceForNothingOrLess) {
  for (const int ms : {0, -1, -250, INT_MIN}) {
    const std::uint32_t start = GetTickCount();
    w->Wait(ms);
    EXPECT_EQ(GetTickCount(), start) << ms;
  }
  for (const int ms : {1, 250, INT_MAX}) {
    const std::uint32_t start = GetTickCount();
    w->Wait(ms);
    EXPECT_EQ(GetTickCount() - start, std::uint32_t(ms)) << ms;
  }
}

TEST_F(Mouth, WaitOnTheRealClockTakesItsTime) {
  platform::test::UseRealClock();
  const std::uint32_t start = GetTickCount();
  w->Wait(30);
  const std::uint32_t took = GetTickCount() - start;
  UseVirtualClock();
  EXPECT_GE(took, 30u);
  EXPECT_LT(took, 250u);
}

}  // namespace
}  // namespace zq_test
