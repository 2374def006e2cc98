// Where the cards fly: from the top of the source slot's stacking area towards the target, in
// twelve equal steps. A flight leaves nothing on the screen, but each frame saves what lies under
// it first; over a background whose colours spell out their own coordinates, the save buffers
// tell where the last three frames were drawn.
#include <gtest/gtest.h>

#include <functional>

#include "game_fixture.h"

namespace {

using zq_test::GameTable;

enum class Axis { X, Y };

// Every column (or row) of the window gets a colour that spells its x (or y).
void PaintCoordinates(TQuorbleWindow& w, Axis axis) {
  TWindowDC dc(w);
  const int n = axis == Axis::X ? kSurfaceWidth : kSurfaceHeight;
  for (int i = 0; i < n; ++i) {
    const TRect band =
        axis == Axis::X ? TRect{i, 0, i + 1, kSurfaceHeight} : TRect{0, i, kSurfaceWidth, i + 1};
    dc.FillRect(band, RGB(i & 0xFF, i >> 8, 0));
  }
}

int Coordinate(const TBitmap& saved) {
  const std::uint32_t p = saved.Pixel(0, 0);
  return int((p >> 16) & 0xFF) | int(((p >> 8) & 0xFF) << 8);
}

struct LastFrames {
  TPoint edgeOn, tilted, flat;  // frames 10, 11 and 12
};

// Runs `fly` twice on tables laid out by `prepare`, once for each axis.
LastFrames Measure(const std::function<void(GameTable&)>& prepare,
                   const std::function<void(TQuorbleWindow&)>& fly) {
  LastFrames frames;
  for (Axis axis : {Axis::X, Axis::Y}) {
    GameTable t;
    prepare(t);
    // Redrawing a hand mid-flight would paint the table over the coded background.
    for (TBitmap* hand :
         {&t.w.bmpCardBack, &t.w.bmpCardFace, &t.w.bmpBackEdge, &t.w.bmpFaceEdge, &t.w.bmpPaw,
          &t.w.bmpPawMask, &t.w.bmpPawSaveLeft, &t.w.bmpPawSaveRight}) {
      *hand = TBitmap();
    }
    for (int entry = 1; entry <= 14; ++entry) t.w.bmpSlotSave[entry] = TBitmap();
    t.w.bmpEdgeSave = TBitmap::Create(70, 4);
    t.w.bmpFlySave = TBitmap::Create(90, 75);
    t.w.bmpSlotSave[15] = TBitmap::Create(70, 80);
    PaintCoordinates(t.w, axis);
    fly(t.w);
    int TPoint::*c = axis == Axis::X ? &TPoint::x : &TPoint::y;
    frames.edgeOn.*c = Coordinate(t.w.bmpEdgeSave);
    frames.tilted.*c = Coordinate(t.w.bmpFlySave);
    frames.flat.*c = Coordinate(t.w.bmpSlotSave[15]);
  }
  return frames;
}

void ExpectFrames(const LastFrames& got, const LastFrames& want) {
  EXPECT_EQ(got.edgeOn, want.edgeOn) << "frame 10 at " << got.edgeOn.x << "," << got.edgeOn.y;
  EXPECT_EQ(got.tilted, want.tilted) << "frame 11 at " << got.tilted.x << "," << got.tilted.y;
  EXPECT_EQ(got.flat, want.flat) << "frame 12 at " << got.flat.x << "," << got.flat.y;
}

// His slot 1 (70, 373) to his pile (10, 290): from (70, 352) by (5, 5).
TEST(Flights, HisBookFromSlotOneToTheLeftPile) {
  ExpectFrames(Measure(
                   [](GameTable& t) {
                     t.Lay({.player = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 4}}});
                   },
                   [](TQuorbleWindow& w) { w.FlyBook(Side::Player, 1); }),
               {{20, 302}, {15, 297}, {10, 292}});
}

// Her slot 7 (490, 185) to her pile (550, 290): from (490, 164) by (5, 10).
TEST(Flights, HerBookFromSlotSevenToTheRightPile) {
  ExpectFrames(Measure(
                   [](GameTable& t) {
                     t.Lay({.zindy = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 4}}});
                   },
                   [](TQuorbleWindow& w) { w.FlyBook(Side::Zindy, 7); }),
               {{540, 264}, {545, 274}, {550, 284}});
}

// Her slot 4 (280, 185) to his slot 1 (70, 373): from (280, 164); the steps are measured between
// the two cards' places, |280 - 70| / 12 = 17 and |185 - 373| / 12 = 15.
TEST(Flights, HerCardsToHisSlot) {
  ExpectFrames(
      Measure(
          [](GameTable& t) {
            t.Lay({.player = {{2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {1, 1}}, .zindy = {{1, 2}}});
            t.w.playerLastDraw = 1;
          },
          [](TQuorbleWindow& w) { w.FlyZindyToPlayer(1); }),
      {{110, 314}, {93, 329}, {76, 344}});
}

// His slot 7 (490, 373) to her slot 1 (70, 185): from (490, 352) by (35, 15); the last step goes
// up past her card's place.
TEST(Flights, HisCardsToHerSlot) {
  ExpectFrames(Measure(
                   [](GameTable& t) {
                     t.Lay({.player = {{2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {1, 2}},
                            .zindy = {{2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {1, 1}}});
                     t.w.zindyLastDraw = 1;
                   },
                   [](TQuorbleWindow& w) { w.FlyPlayerToZindy(1); }),
               {{140, 202}, {105, 187}, {70, 172}});
}

}  // namespace
