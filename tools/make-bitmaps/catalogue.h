#pragma once
// Every picture the program loads, and the drawing (with its variant layers) that each is cut from.
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

namespace art {

enum class Kind {
  Picture,  // opaque; cut into one or more bitmaps
  Sprite,   // shape on black, plus its mask (black inside, white outside)
  Cursor,   // 32x32 PNG with alpha; the pointing tip is the top-left pixel
  Icon,     // 32x32 PNG, 16 colours, transparent outside the shape
};

struct Cut {
  QString name;  // resource name without extension, e.g. "BITMAP_14"
  QRect rect;    // part of the drawing, in its pixels
};

struct Sheet {
  QString source;      // SVG file, relative to the art folder
  QSize size;          // the drawing's view box in pixels
  QStringList layers;  // variant layers switched on
  Kind kind;
  // For every sheet but the first of its source: the only rectangle where this rendering may differ
  // from the first one. A frame cut from there then joins the surrounding picture without a seam.
  QRect changes;
  std::vector<Cut> cuts;  // a Sprite has two: the sprite, then its mask
};

struct Blank {
  QString name;
  QSize size;
};

const std::vector<Sheet>& sheets();
// Bitmaps whose loaded picture is never shown: the game only uses them as canvases of the right size.
const std::vector<Blank>& blanks();

}  // namespace art
