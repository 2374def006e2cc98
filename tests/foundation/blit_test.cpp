// Bitmap copies as the game relies on them: plain, AND and OR copies, clipping, and the mirrored
// stretch copy that draws Zindy's right paw.
#include <gtest/gtest.h>


#include "platform/gdi.h"
#include "platform/testing.h"

namespace {

// A bitmap whose pixel (x, y) is f(x, y), drawn through a memory context.
template <class F>
TBitmap Pattern(int w, int h, F f) {
  TBitmap bitmap = TBitmap::Create(w, h);
  TScreenDC screen;
  TMemoryDC dc(screen);
  EXPECT_TRUE(dc.SelectObject(bitmap));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) dc.FillRect(TRect{x, y, x + 1, y + 1}, f(x, y));
  }
  return bitmap;
}

struct RopCase {
  const char* name;
  std::uint32_t rop;
  std::uint32_t expected;  // 0xRRGGBB from destination 0x0F0F33 and source 0x3355F0
};

class RasterOps : public testing::TestWithParam<RopCase> {};

TEST_P(RasterOps, CombineEveryPixelOfTheRectangleOnly) {
  TBitmap target = Pattern(8, 8, [](int, int) { return RGB(0x0F, 0x0F, 0x33); });
  TBitmap source = Pattern(4, 4, [](int, int) { return RGB(0x33, 0x55, 0xF0); });
  TScreenDC screen;
  TMemoryDC to(screen), from(screen);
  ASSERT_TRUE(to.SelectObject(target));
  ASSERT_TRUE(from.SelectObject(source));
  to.BitBlt(2, 3, 4, 4, from, 0, 0, GetParam().rop);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 2 && x < 6 && y >= 3 && y < 7;
      EXPECT_EQ(to.GetPixel(x, y), inside ? GetParam().expected : 0x0F0F33u) << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Blits, RasterOps,
                         testing::Values(RopCase{"copy", SRCCOPY, 0x3355F0},
                                         RopCase{"and", SRCAND, 0x030530},
                                         RopCase{"or", SRCPAINT, 0x3F5FF3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Blits, ClipToBothBitmaps) {
  TBitmap target = Pattern(4, 4, [](int, int) { return RGB(0, 0, 0); });
  TBitmap source = Pattern(4, 4, [](int x, int y) { return RGB(10 * x, 10 * y, 1); });
  TScreenDC screen;
  TMemoryDC to(screen), from(screen);
  to.SelectObject(target);
  from.SelectObject(source);
  to.BitBlt(-1, 2, 4, 4, from, 0, 0, SRCCOPY);  // left and bottom run off the target
  EXPECT_EQ(to.GetPixel(0, 2), 0x0A0001u);       // source (1, 0)
  EXPECT_EQ(to.GetPixel(2, 3), 0x1E0A01u);       // source (3, 1)
  EXPECT_EQ(to.GetPixel(3, 2), 0u);              // beyond the source's right edge
  EXPECT_EQ(to.GetPixel(0, 1), 0u);
}

TEST(Blits, NegativeWidthMirrorsOntoTheColumnsEndingAtTheOrigin) {
  // A 26 x 40 paw with a distinct colour per column, mirrored at origin x + 95 with width -26: it
  // covers x + 70 .. x + 95 exactly, column 0 of the paw at x + 95, so restoring the save buffer
  // taken at x + 70 leaves no paw pixel.
  const int x = 30;
  TBitmap table = Pattern(200, 60, [](int, int) { return RGB(0, 128, 0); });
  TBitmap paw = Pattern(26, 40, [](int c, int) { return RGB(c * 9, 0, 200); });
  TScreenDC screen;
  TMemoryDC to(screen), from(screen), saved(screen);
  to.SelectObject(table);
  from.SelectObject(paw);
  TBitmap save = TBitmap::Create(26, 40);
  saved.SelectObject(save);
  saved.BitBlt(0, 0, 26, 40, to, x + 70, 10, SRCCOPY);

  to.StretchBlt(x + 95, 10, -26, 40, from, 0, 0, 26, 40, SRCCOPY);
  for (int c = 0; c < 26; ++c) EXPECT_EQ(to.GetPixel(x + 95 - c, 20), paw.Pixel(c, 20)) << c;
  EXPECT_EQ(to.GetPixel(x + 69, 20), 0x008000u);
  EXPECT_EQ(to.GetPixel(x + 96, 20), 0x008000u);

  to.BitBlt(x + 70, 10, 26, 40, saved, 0, 0, SRCCOPY);
  for (int yy = 0; yy < 60; ++yy) {
    for (int xx = 0; xx < 200; ++xx) ASSERT_EQ(to.GetPixel(xx, yy), 0x008000u) << xx << "," << yy;
  }
}

TEST(Blits, MaskedSpriteLeavesNoFringe) {
  // A sprite black outside its shape and a mask black inside: AND then OR shows the shape over
  // any background and leaves the rest untouched.
  auto inside = [](int x, int y) { return (x - 5) * (x - 5) + (y - 5) * (y - 5) <= 16; };
  TBitmap sprite = Pattern(11, 11, [&](int x, int y) { return inside(x, y) ? RGB(255, 255, 0) : 0; });
  TBitmap mask = Pattern(11, 11, [&](int x, int y) { return inside(x, y) ? 0 : RGB(255, 255, 255); });
  TBitmap table = Pattern(11, 11, [](int x, int y) { return RGB(x * 20, y * 20, 77); });
  TScreenDC screen;
  TMemoryDC to(screen), from(screen);
  to.SelectObject(table);
  from.SelectObject(mask);
  to.BitBlt(0, 0, 11, 11, from, 0, 0, SRCAND);
  from.SelectObject(sprite);
  to.BitBlt(0, 0, 11, 11, from, 0, 0, SRCPAINT);
  for (int y = 0; y < 11; ++y) {
    for (int x = 0; x < 11; ++x) {
      const std::uint32_t background = (std::uint32_t(x * 20) << 16) | (std::uint32_t(y * 20) << 8) | 77;
      EXPECT_EQ(to.GetPixel(x, y), inside(x, y) ? 0xFFFF00u : background);
    }
  }
}

TEST(Bitmaps, OneContextAtATimeAndNullDrawsNothing) {
  TBitmap bitmap = TBitmap::Create(4, 4);
  TScreenDC screen;
  TMemoryDC first(screen), second(screen);
  EXPECT_TRUE(first.SelectObject(bitmap));
  EXPECT_FALSE(second.SelectObject(bitmap));
  first.RestoreBitmap();
  EXPECT_TRUE(second.SelectObject(bitmap));

  TBitmap missing = TBitmap::Load("BITMAP_999");
  EXPECT_FALSE(missing);
  EXPECT_FALSE(first.SelectObject(missing));
  missing.Delete();  // releasing a null handle does nothing
}

// Loads of one resource share its compiled-in pixels until one of them is drawn into: the save
// buffers are sixteen loads of one blank bitmap, and each must keep what is copied into it alone.
TEST(Bitmaps, LoadsOfOneResourceAreDrawnIntoApart) {
  TBitmap first = TBitmap::Load("BITMAP_11");
  TBitmap second = TBitmap::Load("BITMAP_11");
  TBitmap table = TBitmap::Load("BITMAP_1");
  ASSERT_TRUE(first && second && table);
  EXPECT_EQ(first.Size(), (TSize{70, 101}));
  EXPECT_EQ(table.Size(), (TSize{640, 453}));
  const std::uint32_t blank = second.Pixel(10, 10);
  const std::uint32_t under = table.Pixel(310, 210);
  ASSERT_NE(under, blank);

  TScreenDC screen;
  TMemoryDC to(screen), from(screen);
  to.SelectObject(first);
  from.SelectObject(table);
  to.BitBlt(0, 0, 70, 101, from, 300, 200, SRCCOPY);
  from.FillRect(TRect{300, 200, 370, 301}, RGB(1, 2, 3));
  EXPECT_EQ(first.Pixel(10, 10), under);
  EXPECT_EQ(second.Pixel(10, 10), blank);
  EXPECT_EQ(table.Pixel(310, 210), 0x010203u);
  EXPECT_EQ(TBitmap::Load("BITMAP_11").Pixel(10, 10), blank);
  EXPECT_EQ(TBitmap::Load("BITMAP_1").Pixel(310, 210), under);
}

TEST(Cursors, CompiledInOnesLoadAndMissingOnesAreNull) {
  const auto before = platform::test::Live();
  {
    for (const char* name : {"CURSOR_1", "CURSOR_2", "CURSOR_3"}) {
      const TCursor cursor = TCursor::Load(name);
      EXPECT_TRUE(cursor) << name;
      EXPECT_EQ(cursor.GetShape(), TCursor::Shape::Custom) << name;
      EXPECT_EQ(cursor.Name(), name);
    }
    TCursor missing = TCursor::Load("CURSOR_9");
    EXPECT_FALSE(missing);
    missing.Destroy();  // destroying a null handle does nothing
  }
  EXPECT_EQ(platform::test::Live().cursors, before.cursors);
}

TEST(Bitmaps, LiveCountsFollowOwnership) {
  const auto before = platform::test::Live();
  {
    TBitmap a = TBitmap::Create(2, 2);
    TBitmap b = std::move(a);
    TPen pen(RGB(255, 0, 0), 2);
    TScreenDC screen;
    TMemoryDC memory(screen);
    memory.SelectObject(b);
    EXPECT_EQ(platform::test::Live().bitmaps, before.bitmaps + 1);
    EXPECT_EQ(platform::test::Live().pens, before.pens + 1);
    EXPECT_EQ(platform::test::Live().contexts, before.contexts + 2);
    b.Delete();  // deleting a selected bitmap deselects it
    EXPECT_EQ(memory.GetPixel(0, 0), 0u);
  }
  EXPECT_EQ(platform::test::Live(), before);
}

TEST(Lines, WidePenStraddlesThePathAndSkipsTheEndPoint) {
  TBitmap bitmap = TBitmap::Create(10, 10);
  TScreenDC screen;
  TMemoryDC dc(screen);
  dc.SelectObject(bitmap);
  TPen red(RGB(255, 0, 0), 2);
  const TPen* old = dc.SelectObject(red);
  dc.MoveTo(2, 5);
  dc.LineTo(7, 5);
  dc.RestorePen(old);
  for (int x = 0; x < 10; ++x) {
    const bool on = x >= 2 && x < 7;
    EXPECT_EQ(dc.GetPixel(x, 4), on ? 0xFF0000u : 0xFFFFFFu) << x;
    EXPECT_EQ(dc.GetPixel(x, 5), on ? 0xFF0000u : 0xFFFFFFu) << x;
    EXPECT_EQ(dc.GetPixel(x, 6), 0xFFFFFFu) << x;
  }
}

TEST(Text, CellTopLeftAndExtent) {
  TLogFont record;
  record.height = 25;
  record.weight = 700;
  record.pitchAndFamily = 18;
  record.faceName = "Times New Roman";
  TFont font = TFont::Create(record);
  TBitmap bitmap = TBitmap::Create(120, 40);
  TScreenDC screen;
  TMemoryDC dc(screen);
  dc.SelectObject(bitmap);
  dc.SelectObject(font);
  const TTextMetric tm = dc.GetTextMetrics();
  EXPECT_LE(tm.height, 25);   // a positive height is the whole cell
  EXPECT_GE(tm.height, 23);
  const TSize extent = dc.GetTextExtent("3 + 4");
  EXPECT_EQ(extent.cy, tm.height);
  EXPECT_GT(extent.cx, 30);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(0, 0, 128));
  dc.TextOut(10, 5, "3 + 4");
  // Ink lies inside the cell that starts at (10, 5), none above it.
  bool inkAbove = false, inkInside = false;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 120; ++x) {
      if (dc.GetPixel(x, y) == 0xFFFFFFu) continue;
      if (y < 5) inkAbove = true;
      if (y >= 5 && y < 5 + tm.height && x >= 10 && x < 10 + extent.cx) inkInside = true;
    }
  }
  EXPECT_FALSE(inkAbove);
  EXPECT_TRUE(inkInside);
}

}  // namespace
