#pragma once
// The 16 colours of the standard VGA palette, and how a colour outside it becomes one of them.
#include <QColor>
#include <QList>
#include <array>

namespace art {

inline constexpr std::array<QRgb, 16> kVga = {
    0xff000000, 0xff800000, 0xff008000, 0xff808000, 0xff000080, 0xff800080, 0xff008080, 0xffc0c0c0,
    0xff808080, 0xffff0000, 0xff00ff00, 0xffffff00, 0xff0000ff, 0xffff00ff, 0xff00ffff, 0xffffffff};

inline constexpr int kBlack = 0;
inline constexpr int kWhite = 15;

// The palette as a QImage colour table (what an Indexed8 image needs to be written as a 4-bit BMP).
QList<QRgb> colorTable();

// Index of the palette colour that c is (within a few steps per channel, as antialiased interiors
// come out of the rasteriser), or -1 when c is none of them.
int exactIndex(QRgb c);

// Ordered (4x4 Bayer) dither of an off-palette colour at pixel (x, y) of the whole picture, so that
// pictures cut from one drawing share one dither phase.
int ditherIndex(QRgb c, int x, int y);

}  // namespace art
