// Zindy blinks on timer 1, every 10 s while a card game is on screen, behind message boxes too.
#include <utility>

#include "input_fixture.h"

namespace zq_test {
namespace {

using platform::GetTickCount;
using platform::test::AdvanceClock;
using platform::test::ModalRecord;
using platform::test::ProcessMessages;

std::pair<std::uint32_t, std::uint32_t> Eyes(const TFrameWindow& w) {
  return {PieceAt(w, 273, 34).piece, PieceAt(w, 329, 35).piece};
}

class Blink : public InputTest {
 protected:
  // As after a deal: the first drawing of the hand starts the timer.
  void StartBlinking() {
    w->pendingBookCheck = 1;
    w->DrawPlayerHand();
    start = GetTickCount();
  }
  // True when Zindy blinked: a blink holds the thread for 500 ms and leaves her eyes open.
  bool BlinkedSince(std::uint32_t before) const {
    return GetTickCount() - before == 500 &&
           Eyes(*w) == std::pair{std::uint32_t(kLeftEyeOpen), std::uint32_t(kRightEyeOpen)};
  }
  void BareEyes() {
    TWindowDC dc(*w);
    TMemoryDC memory(dc);
    memory.SelectObject(w->bmpTable);
    dc.BitBlt(273, 34, 92, 23, memory, 273, 34, SRCCOPY);
    memory.RestoreBitmap();
  }
  std::uint32_t start = 0;
};

TEST_F(Blink, EveryTenSecondsOfACardGame) {
  StartBlinking();
  AdvanceClock(9999);
  ProcessMessages();
  EXPECT_EQ(GetTickCount() - start, 9999u) << "blinked early";
  for (int n = 1; n <= 3; ++n) {
    BareEyes();
    const std::uint32_t due = start + 10000u * std::uint32_t(n);
    AdvanceClock(due - GetTickCount());
    ProcessMessages();
    EXPECT_TRUE(BlinkedSince(due)) << "blink " << n;
  }
}

TEST_F(Blink, ALongWaitGivesOneBlinkNotOnePerPeriod) {
  StartBlinking();
  AdvanceClock(35000);
  const std::uint32_t before = GetTickCount();
  ProcessMessages();
  EXPECT_TRUE(BlinkedSince(before));
}

TEST_F(Blink, BehindAMessageBoxToo) {
  StartBlinking();
  bool blinked = false;
  answer = [&](const ModalRecord& r) {
    if (r.caption != "Quit") return IDOK;
    // The box's own loop: time passes and timer ticks are handled while it is open.
    AdvanceClock(10000);
    const std::uint32_t before = GetTickCount();
    ProcessMessages();
    blinked = BlinkedSince(before);
    return IDNO;
  };
  Click(600, 420);  // the stop button
  EXPECT_TRUE(blinked);
}

TEST_F(Blink, OnlyTimerOneMakesHerBlink) {
  StartBlinking();
  w->Dispatch(TMessage{WM_TIMER, 2, {}});
  EXPECT_EQ(GetTickCount(), start);
  w->Dispatch(TMessage{WM_TIMER, 1, {}});
  EXPECT_TRUE(BlinkedSince(start));
}

TEST_F(Blink, NotOnceTheTimerIsGone) {
  StartBlinking();
  w->KillTimer(1);
  AdvanceClock(20000);
  const std::uint32_t before = GetTickCount();
  ProcessMessages();
  EXPECT_EQ(GetTickCount(), before);
  EXPECT_EQ(Eyes(*w), (std::pair<std::uint32_t, std::uint32_t>{0, 0}));
}

// On the real clock the closed eyes reach the screen, then the open ones after 500 ms.
TEST_F(Blink, TheEyesCloseForHalfASecond) {
  ASSERT_TRUE(w->Create());
  ProcessMessages();
  platform::test::UseRealClock();
  ScreenRecorder<std::pair<std::uint32_t, std::uint32_t>> screen(*w, [this] { return Eyes(*w); });
  const std::uint32_t before = GetTickCount();
  w->BlinkEyes();
  const std::uint32_t took = GetTickCount() - before;
  platform::test::UseVirtualClock();
  using P = std::pair<std::uint32_t, std::uint32_t>;
  EXPECT_EQ(screen.samples,
            (std::vector<P>{P{kLeftEyeClosed, kRightEyeClosed}, P{kLeftEyeOpen, kRightEyeOpen}}));
  EXPECT_GE(took, 500u);
  // The pieces of the eyes are whole: their sizes are the bitmaps'.
  EXPECT_EQ(ShowsPieceAt(*w, kLeftEyeOpen, 273, 34, 32, 22), "");
  EXPECT_EQ(ShowsPieceAt(*w, kRightEyeOpen, 329, 35, 36, 22), "");
}

}  // namespace
}  // namespace zq_test
