// Where the game's picture lies in its window: the scale it is shown at, its place in the window,
// the window's size for a scale and the largest that fits a screen, and the way from a device
// pixel back to the game pixel under it. Pure arithmetic on sizes, in device pixels unless said.
// Private to the platform layer.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <string_view>

#include "platform/types.h"
#include "platform/window.h"

namespace platform {

// The caption strip below the picture, at a scale of 1: its height and its text's pixel size.
// Both grow with the scale, as the picture does.
constexpr int kStripHeight = 24;
constexpr int kCaptionPixels = 16;

// The window frame the window system is expected to put around a window, before it has one.
inline const QMargins kFrameGuess{4, 30, 4, 4};
// The settings the window keeps: its factor (0: the largest that fits), full screen (0 or 1), and
// whether the picture is shown at whole factors only (0 or 1).
constexpr std::string_view kScaleSetting = "scale";
constexpr std::string_view kFullScreenSetting = "fullScreen";
constexpr std::string_view kWholePixelsSetting = "wholePixels";

// Where the picture (and under it the caption strip, while captions are shown) lies in a widget,
// in device pixels: at the largest scale at which both fit, at least 1, centred together. With
// `wholeOnly` the scale is a whole factor; otherwise it fills the widget's width or height.
struct Layout {
  QSize area;  // the widget's, as last laid out (set by the window, not by LayoutIn)
  QRect picture;
  QRect strip;  // empty while captions are hidden
  double scale = 1;  // device pixels across the picture per game pixel
  // The whole factor the picture is shown at, every game pixel a square block; 0 when the
  // picture is enlarged by a fraction.
  int whole = 1;
};
Layout LayoutIn(QSize widget, bool strip, bool wholeOnly = false);
// The client size in device pixels of a window that shows the picture at `scale`.
QSize WindowSize(double scale, bool strip);
// The largest scale (at least 1) whose window, with `frame` around it, fits `area`.
double FittingScale(QSize area, QMargins frame, bool strip, bool wholeOnly);
// The same, a whole factor.
int FittingFactor(QSize area, QMargins frame, bool strip);
// Whether the window at a scale of 1, with `frame` around it, fits `area` at all. A screen where
// it does not (640 x 480 with a title bar) shows the game full screen.
bool FramedWindowFits(QSize area, QMargins frame, bool strip);

// The display options of the command line, and whether the window comes up full screen on a
// screen whose work area is `area`: as asked, else as kept, and always where the framed window
// would not fit.
DisplayOptions& Options();
bool StartsFullScreen(QSize area);

// The game pixel that device pixel `device` of the widget shows: at a whole factor N the one whose
// N x N block holds it, at a fraction the one under the device pixel's centre, so that every
// device pixel of the picture, its last row and column too, belongs to the game pixel drawn
// there. (-1, -1) off the picture, so that nothing there (the caption strip, the black around the
// picture) reaches the hit map.
TPoint GamePoint(const Layout& layout, QPoint device);
// The device pixel of a widget whose devicePixelRatio is `ratio` under a logical position.
QPoint DevicePixelAt(QPointF logical, qreal ratio);
// The device pixels of the widget that show something of the game pixels in `game`.
QRect DeviceRect(const Layout& layout, const QRect& game);
// The toolkit makes a logical length l of a window into qRound(l * ratio) device pixels, so at a
// fractional ratio not every device size can be had: the logical size that comes nearest to
// `device`, at least as large with `atLeast` (a whole factor's picture must fit), else at most as
// large (a window chosen to fit the screen must stay inside it).
QSize LogicalSizeReaching(QSize device, qreal ratio, bool atLeast);
// Logical pixels of a widget to device pixels and back, each rounded out to whole pixels.
QRect ToDevice(const QRect& logical, qreal ratio);
QRect ToLogical(const QRect& device, qreal ratio);

}  // namespace platform
