#pragma once
#include <QString>

namespace art {

// Writes a C++ source holding the pixels of every bitmap, cursor and icon in `bitmaps`, read back
// from the files just written: each pixel a 4-bit index into the resource's palette of the 32-bit
// values the program draws with, so that the program expands them without decoding any file.
bool writePixels(const QString& bitmaps, const QString& file);

}  // namespace art
