// Where the game's picture lies in its window at any scale, the way back from a device pixel to
// the game pixel under it, and the enlargement of the picture by a fraction.
#include <algorithm>
#include <cmath>

#include "platform/window_impl.h"

namespace platform {

namespace {
// A whole factor that leaves at most this many device pixels unused on the side that limits it
// is taken over the fraction that would fill them: the picture stays crisp for the sake of a
// hairline of black. At a fraction, so many pixels to spare on a side are filled.
constexpr int kWholeSnapPixels = 2;
}  // namespace

Layout LayoutIn(QSize widget, bool strip, bool wholeOnly) {
  const int rows = kSurfaceHeight + (strip ? kStripHeight : 0);
  const double fill = std::min(double(widget.width()) / kSurfaceWidth,
                               double(widget.height()) / rows);
  double scale = std::floor(fill);
  const bool widthLimits = std::int64_t(widget.width()) * rows <= std::int64_t(widget.height()) * kSurfaceWidth;
  const int spare = widthLimits ? widget.width() - int(kSurfaceWidth * scale)
                                : widget.height() - int(rows * scale);
  if (!wholeOnly && spare > kWholeSnapPixels) scale = fill;
  scale = std::max(1.0, scale);
  Layout layout;
  layout.scale = scale;
  layout.whole = scale == std::floor(scale) ? int(scale) : 0;
  QSize picture(kSurfaceWidth * layout.whole, kSurfaceHeight * layout.whole);
  int stripHeight = kStripHeight * layout.whole;
  if (!layout.whole) {
    // The side that limits the scale is filled to the pixel; the other is rounded.
    picture = QSize(std::min(widget.width(), int(std::lround(kSurfaceWidth * scale))),
                    std::min(widget.height(), int(std::lround(kSurfaceHeight * scale))));
    stripHeight = std::max(0, std::min(widget.height() - picture.height(),
                                       int(std::lround(kStripHeight * scale))));
    // A window a pixel or two off the picture's shape (its size rounded to the toolkit's
    // logical pixels) is filled all the same: no hairline of black beside the picture.
    if (widget.width() - picture.width() <= kWholeSnapPixels) picture.setWidth(widget.width());
    const int below = widget.height() - picture.height() - (strip ? stripHeight : 0);
    if (below > 0 && below <= kWholeSnapPixels) {
      if (strip) {
        stripHeight += below;
      } else {
        picture.setHeight(widget.height());
      }
    }
  }
  if (!strip) stripHeight = 0;
  const QPoint origin(std::max(0, (widget.width() - picture.width()) / 2),
                      std::max(0, (widget.height() - picture.height() - stripHeight) / 2));
  layout.picture = QRect(origin, picture);
  if (strip) layout.strip = QRect(origin.x(), layout.picture.bottom() + 1, picture.width(), stripHeight);
  return layout;
}

QSize WindowSize(double scale, bool strip) {
  const auto times = [scale](int pixels) { return int(std::lround(pixels * scale)); };
  return QSize(times(kSurfaceWidth), times(kSurfaceHeight) + (strip ? times(kStripHeight) : 0));
}

double FittingScale(QSize area, QMargins frame, bool strip, bool wholeOnly) {
  const QSize room(area.width() - frame.left() - frame.right(),
                   area.height() - frame.top() - frame.bottom());
  return LayoutIn(room, strip, wholeOnly).scale;
}

int FittingFactor(QSize area, QMargins frame, bool strip) {
  return int(FittingScale(area, frame, strip, true));
}

TPoint GamePoint(const Layout& layout, QPointF position) {
  // Floor, not round: every device position inside a game pixel's share of the picture maps back
  // to it, and the picture's two sides are scaled each by its own exact ratio.
  const QPointF inside = position - QPointF(layout.picture.topLeft());
  const int x = int(std::floor(inside.x() * kSurfaceWidth / layout.picture.width()));
  const int y = int(std::floor(inside.y() * kSurfaceHeight / layout.picture.height()));
  if (x < 0 || y < 0 || x >= kSurfaceWidth || y >= kSurfaceHeight) return TPoint{-1, -1};
  return TPoint{x, y};
}

QRect DeviceRect(const Layout& layout, const QRect& game) {
  const auto edge = [](int pixel, int total, int device) {
    return int((std::int64_t(pixel) * device + total - 1) / total);  // the first device pixel at or after
  };
  const int w = layout.picture.width(), h = layout.picture.height();
  // A device pixel that begins inside the game pixel before the rectangle shows some of it too.
  const int left = std::max(0, edge(game.left(), kSurfaceWidth, w) - (layout.whole ? 0 : 1));
  const int top = std::max(0, edge(game.top(), kSurfaceHeight, h) - (layout.whole ? 0 : 1));
  const int right = edge(game.right() + 1, kSurfaceWidth, w);
  const int bottom = edge(game.bottom() + 1, kSurfaceHeight, h);
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1))
      .translated(layout.picture.topLeft())
      .intersected(layout.picture);
}

// ------------------------------------------------------------------------------------- scaler

namespace {

// Device pixel i of n covers [i, i + 1) * game / n of the game pixels: the first game pixel it
// touches and the share of the next. n >= game, so it touches at most two.
template <class Tap>
void Taps(int game, int n, std::vector<Tap>& taps) {
  taps.resize(std::size_t(n));
  for (int i = 0; i < n; ++i) {
    const std::int64_t start = std::int64_t(i) * game, end = start + game;
    const std::int64_t first = start / n;
    const std::int64_t overNext = std::max<std::int64_t>(0, end - (first + 1) * n);
    taps[std::size_t(i)].first = std::uint16_t(first);
    taps[std::size_t(i)].weight = std::uint16_t((overNext * 256 + game / 2) / game);
  }
}

// a and b mixed, b's share `w` in 256ths, both colour channels pairs at once.
inline std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
  if (w == 0 || a == b) return a;
  const std::uint32_t keep = 256 - w;
  const std::uint32_t rb = (((a & 0xFF00FF) * keep + (b & 0xFF00FF) * w) >> 8) & 0xFF00FF;
  const std::uint32_t g = (((a & 0x00FF00) * keep + (b & 0x00FF00) * w) >> 8) & 0x00FF00;
  return 0xFF000000 | rb | g;
}

}  // namespace

void PictureScaler::Prepare(QSize size) {
  if (size == size_) return;
  size_ = size;
  Taps(kSurfaceWidth, std::max(size.width(), kSurfaceWidth), columns_);
  Taps(kSurfaceHeight, std::max(size.height(), kSurfaceHeight), rows_);
}

void PictureScaler::Render(const QImage& surface, const QRect& part, QImage& out) const {
  // Most device rows take one game row alone, and the rows a game row covers are alike: each game
  // row is scaled across once, into a line of its own, and the device rows are copied or mixed
  // from those lines.
  const int width = part.width();
  if (lines_[0].size() < std::size_t(width)) {
    for (auto& line : lines_) line.resize(std::size_t(width));
  }
  int lineRow[2] = {-1, -1};
  const auto across = [&](int gameRow) -> const std::uint32_t* {
    for (int i = 0; i < 2; ++i) {
      if (lineRow[i] == gameRow) return lines_[std::size_t(i)].data();
    }
    // The line not holding the row just below or above: the older one.
    const int i = lineRow[0] == gameRow - 1 ? 1 : 0;
    lineRow[i] = gameRow;
    std::uint32_t* line = lines_[std::size_t(i)].data();
    const auto* source = reinterpret_cast<const std::uint32_t*>(surface.constScanLine(gameRow));
    const Tap* column = columns_.data() + part.left();
    for (int x = 0; x < width; ++x, ++column) {
      const int first = column->first;
      line[x] = Mix(source[first], source[std::min<int>(first + 1, kSurfaceWidth - 1)],
                    column->weight);
    }
    return line;
  };
  for (int y = 0; y < part.height(); ++y) {
    const Tap row = rows_[std::size_t(part.top() + y)];
    auto* target = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
    const std::uint32_t* upper = across(row.first);
    if (row.weight == 0) {
      std::copy(upper, upper + width, target);
      continue;
    }
    const std::uint32_t* lower = across(std::min<int>(row.first + 1, kSurfaceHeight - 1));
    upper = across(row.first);  // still held: the two lines are the rows asked for last
    for (int x = 0; x < width; ++x) target[x] = Mix(upper[x], lower[x], row.weight);
  }
}

}  // namespace platform
