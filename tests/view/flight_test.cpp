// Card flights: where each of the twelve frames shows, what it shows, and what it leaves behind.
#include <string>
#include <vector>

#include "table_fixture.h"

namespace zq_test {
namespace {

using platform::GetTickCount;

// The flying card as the screen shows it: which image and where its corner is, or nothing.
Found FlyingCard(const TFrameWindow& w) {
  for (int y = 0; y < kSurfaceHeight; ++y) {
    for (int x = 0; x < kSurfaceWidth; ++x) {
      const Found f = PieceAt(w, x, y);
      if (f.piece == kFlyCard || f.piece == kBackEdge || f.piece == kCardBack) return f;
    }
  }
  return {};
}

class Flight : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    FirstPaint();
    ClearTable();
    w->PaintWindow();
  }
};

// The frames of a pass: tilted, edge-on, tilted, flat.
std::vector<Found> Frames(const int (&xs)[12], const int (&ys)[12]) {
  constexpr std::uint32_t kPass[4] = {kFlyCard, kBackEdge, kFlyCard, kCardBack};
  std::vector<Found> frames;
  for (int n = 0; n < 12; ++n) frames.push_back(Found{kPass[n % 4], xs[n], ys[n]});
  return frames;
}

TEST_F(Flight, TwelveFramesFromThePondToTheSlot) {
  constexpr int xs[12] = {252, 236, 220, 204, 188, 172, 156, 140, 124, 108, 92, 76};
  // Towards Zindy's row the steps aim 21 pixels above her cards; the last step turns back down.
  constexpr int toZindy[12] = {260, 252, 244, 236, 228, 220, 212, 204, 196, 188, 180, 188};
  constexpr int toPlayer[12] = {275, 282, 289, 296, 303, 310, 317, 324, 331, 338, 345, 352};
  for (const auto& [toPlayerRow, ys] : {std::pair{0, &toZindy}, std::pair{1, &toPlayer}}) {
    FrameRecorder<Found> frames([this] { return FlyingCard(*w); });
    w->AnimateCardFlight(toPlayerRow, 1);
    EXPECT_EQ(frames.samples, Frames(xs, *ys)) << (toPlayerRow ? "to the player" : "to Zindy");
    EXPECT_EQ(FlyingCard(*w), Found{}) << "the card is gone at the end";
  }
}

TEST_F(Flight, EveryFrameIsShownForATenthOfASecond) {
  const std::uint32_t start = GetTickCount();
  w->AnimateCardFlight(1, 4);
  EXPECT_EQ(GetTickCount() - start, 1200u);
}

TEST_F(Flight, ACardFlyingOverCardsLeavesThemIntact) {
  for (int s = 1; s <= 7; ++s) {
    w->zindyHand[s] = HandSlot{s, 4};
    w->playerHand[s] = HandSlot{s, 3};
    w->cardKinds[s] = CardKind{s - 1, 1, s + 1, {}};
  }
  w->zindySlotsUsed = w->playerSlotsUsed = 7;
  w->DrawGoFishSign();
  w->DrawZindyHand();
  w->DrawPlayerHand();
  std::vector<std::uint32_t> before;
  for (int y = 0; y < kSurfaceHeight; ++y) {
    for (int x = 0; x < kSurfaceWidth; ++x) before.push_back(w->SurfacePixel(x, y));
  }
  const auto same = [&](int x, int y) { return before[std::size_t(y * kSurfaceWidth + x)]; };
  for (const auto& [toPlayer, slot] : {std::pair{0, 1}, {0, 7}, {1, 1}, {1, 4}, {1, 7}}) {
    w->AnimateCardFlight(toPlayer, slot);
    EXPECT_EQ(Mismatch(*w, TRect{0, 0, kSurfaceWidth, kSurfaceHeight}, same), "")
        << (toPlayer ? "to the player's slot " : "to Zindy's slot ") << slot;
  }
}

TEST_F(Flight, TheCallerActsOnceTheFirstFrameIsGone) {
  int calls = 0;
  std::uint32_t at = 0;
  Found shown{kPond, 0, 0};
  const std::uint32_t start = GetTickCount();
  w->FlightFrames(268, 268, 70, 373, 16, 7, [&] {
    ++calls;
    at = GetTickCount();
    shown = FlyingCard(*w);
  });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(at - start, 100u);
  EXPECT_EQ(shown, Found{});
}

}  // namespace
}  // namespace zq_test
