// The picture's geometry: its scale and place in the window, the window's size on any screen,
// and the way from a device pixel back to the game pixel under it.
#include "platform/geometry.h"

#include <QRectF>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/settings.h"
#include "platform/window.h"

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

bool FramedWindowFits(QSize area, QMargins frame, bool strip) {
  const QSize framed = WindowSize(1, strip).grownBy(frame);
  return framed.width() <= area.width() && framed.height() <= area.height();
}

TPoint GamePoint(const Layout& layout, QPoint device) {
  const QRect& p = layout.picture;
  if (!p.contains(device)) return TPoint{-1, -1};
  const QPoint inside = device - p.topLeft();
  if (const int n = layout.whole) return TPoint{inside.x() / n, inside.y() / n};
  // The picture's two sides are scaled each by its own exact ratio.
  const auto under = [](int d, int game, int device) {
    return std::min(game - 1, int((std::int64_t(2 * d + 1) * game) / (2 * std::int64_t(device))));
  };
  return TPoint{under(inside.x(), kSurfaceWidth, p.width()),
                under(inside.y(), kSurfaceHeight, p.height())};
}

QPoint DevicePixelAt(QPointF logical, qreal ratio) {
  const QPointF device = logical * ratio;
  return QPoint(int(std::floor(device.x())), int(std::floor(device.y())));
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

DisplayOptions& Options() {
  static DisplayOptions options;
  return options;
}

void SetDisplayOptions(const DisplayOptions& options) { Options() = options; }

double StartingWindowScale(int areaWidth, int areaHeight) {
  const QSize area(areaWidth, areaHeight);
  // The window's captions are shown until the game says otherwise.
  const int fit = FittingFactor(area, kFrameGuess, true);
  const int wanted = Options().scale > 0 ? Options().scale : ReadSetting(kScaleSetting, 0);
  if (wanted >= 1) return std::min(wanted, fit);
  return FittingScale(area, kFrameGuess, true, ReadSetting(kWholePixelsSetting, 0) == 1);
}

bool StartsFullScreen(QSize area) {
  // The command line has the last word; else the settings, on a screen where the window fits.
  return Options().fullScreen.value_or(ReadSetting(kFullScreenSetting, 0) == 1 ||
                                       !FramedWindowFits(area, kFrameGuess, true));
}

double StartingPictureScale(int screenWidth, int screenHeight, int areaWidth, int areaHeight) {
  if (!StartsFullScreen(QSize(areaWidth, areaHeight))) {
    return StartingWindowScale(areaWidth, areaHeight);
  }
  return LayoutIn(QSize(screenWidth, screenHeight), true,
                  ReadSetting(kWholePixelsSetting, 0) == 1)
      .scale;
}

QSize LogicalSizeReaching(QSize device, qreal ratio, bool atLeast) {
  const auto side = [ratio, atLeast](int d) {
    int l = std::max(1, int(std::floor(d / ratio)));
    while (l > 1 && qRound(l * ratio) > d) --l;
    while (qRound((l + 1) * ratio) <= d) ++l;
    if (atLeast && qRound(l * ratio) < d) ++l;
    return l;
  };
  return QSize(side(device.width()), side(device.height()));
}

QRect ToDevice(const QRect& logical, qreal ratio) {
  return QRectF(QPointF(logical.topLeft()) * ratio, QSizeF(logical.size()) * ratio).toAlignedRect();
}
QRect ToLogical(const QRect& device, qreal ratio) {
  return QRectF(QPointF(device.topLeft()) / ratio, QSizeF(device.size()) / ratio).toAlignedRect();
}

}  // namespace platform
