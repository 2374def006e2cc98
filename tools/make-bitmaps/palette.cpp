#include "palette.h"

#include <cstdlib>
#include <unordered_map>

namespace art {
namespace {

struct Mix {
  int low = 0;    // palette index shown where the threshold is not reached
  int high = 0;   // palette index shown on the `level` of 16 thresholds below the share
  int level = 0;  // 0..16
};

// Green weighs most and blue least, roughly as the eye sees them; enough to pick good pairs.
double distance2(double r1, double g1, double b1, double r2, double g2, double b2) {
  const double dr = r1 - r2, dg = g1 - g2, db = b1 - b2;
  return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

// The pair of palette colours and their share whose mix comes closest to c. The variance term
// keeps a dither between neighbours (aqua and white for a pale sky) rather than far-apart colours
// that average right but look like noise.
Mix bestMix(QRgb c) {
  const double tr = qRed(c), tg = qGreen(c), tb = qBlue(c);
  Mix best;
  double bestErr = 1e300;
  for (int i = 0; i < 16; ++i) {
    for (int j = i; j < 16; ++j) {
      const double ir = qRed(kVga[i]), ig = qGreen(kVga[i]), ib = qBlue(kVga[i]);
      const double jr = qRed(kVga[j]), jg = qGreen(kVga[j]), jb = qBlue(kVga[j]);
      const double span = distance2(ir, ig, ib, jr, jg, jb);
      for (int level = 0; level <= 16; ++level) {
        if (i == j && level > 0) break;
        const double t = level / 16.0;
        const double mr = ir + t * (jr - ir), mg = ig + t * (jg - ig), mb = ib + t * (jb - ib);
        const double err = distance2(tr, tg, tb, mr, mg, mb) + 0.35 * t * (1 - t) * span;
        if (err < bestErr) {
          bestErr = err;
          best = {i, j, level};
        }
      }
    }
  }
  return best;
}

constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

}  // namespace

QList<QRgb> colorTable() { return QList<QRgb>(kVga.begin(), kVga.end()); }

int exactIndex(QRgb c) {
  for (int i = 0; i < 16; ++i) {
    const QRgb p = kVga[i];
    if (std::abs(qRed(c) - qRed(p)) <= 3 && std::abs(qGreen(c) - qGreen(p)) <= 3 &&
        std::abs(qBlue(c) - qBlue(p)) <= 3)
      return i;
  }
  return -1;
}

int ditherIndex(QRgb c, int x, int y) {
  // Colours are bucketed to 5 bits per channel: the search runs once per bucket, not per pixel.
  static std::unordered_map<int, Mix> cache;
  const int key = (qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | (qBlue(c) >> 3);
  auto it = cache.find(key);
  if (it == cache.end()) {
    const QRgb centre = qRgb((qRed(c) & ~7) | 4, (qGreen(c) & ~7) | 4, (qBlue(c) & ~7) | 4);
    it = cache.emplace(key, bestMix(centre)).first;
  }
  const Mix& m = it->second;
  return kBayer[y & 3][x & 3] < m.level ? m.high : m.low;
}

}  // namespace art
