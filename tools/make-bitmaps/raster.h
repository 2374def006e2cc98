#pragma once
// From SVG text to 16-colour pixels.
//
// A drawing is rendered at four times its size with antialiasing, then every output pixel takes
// the palette colour that covers most of its 4x4 block. Edges therefore come out crisp, with no
// fringe of in-between colours. Where the majority of a block is not a palette colour (a gradient,
// or a fill chosen off the palette on purpose, such as pink or orange) the block's average is
// dithered with a fixed 4x4 pattern.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

namespace art {

// The SVG source with each <include href="FILE"/> replaced by the drawing inside FILE (a sibling
// SVG file), so one drawing, such as the card back, can appear in several pictures.
QByteArray withIncludes(const QByteArray& svg, const QString& dir, QString* error);

// The SVG source with every group whose id starts with "v-" (a variant layer) hidden, except those
// named in `shown`. Variants of one drawing are thus the same file with other layers switched on.
QByteArray withLayers(const QByteArray& svg, const QStringList& shown);

struct Raster {
  QImage indexed;  // Indexed8 with the 16 VGA colours
  QImage inside;   // Format_Grayscale8, 255 where the drawing covers the pixel
  QString error;   // empty when the drawing rendered cleanly
};

// Renders `svg` (whose view box is `size` pixels) to palette indices. With `opaque` every pixel must be
// covered by the drawing; otherwise uncovered pixels are outside the shape and come out black.
Raster rasterise(const QByteArray& svg, QSize size, bool opaque);

// A smooth full-colour rendering at any size, for desktop icons.
QImage renderSmooth(const QByteArray& svg, QSize size);

}  // namespace art
