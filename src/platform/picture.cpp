// The enlargement of the picture by a fraction.
#include <algorithm>
#include <cmath>

#include "platform/window_impl.h"

namespace platform {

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
