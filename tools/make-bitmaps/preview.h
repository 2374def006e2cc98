#pragma once
#include <QString>

namespace art {

// Composes the card table (two moments of a game) and the puzzle screen from the bitmaps in
// `bitmaps`, the way the game draws them, plus a sheet of every bitmap; writes each at 1x and 2x.
bool writePreviews(const QString& bitmaps, const QString& outDir);

}  // namespace art
