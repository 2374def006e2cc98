#pragma once
#include <QString>

namespace art {

// Writes a C++ source holding the pixels of every bitmap, cursor and icon in `bitmaps`, read back
// from the files just written, in the form the program draws with (32-bit rows), so that the
// program loads them without decoding anything.
bool writePixels(const QString& bitmaps, const QString& file);

}  // namespace art
