/*
 * Prepares SVG text and turns it into pixels. withIncludes and withLayers are plain text edits
 * that each return a new SVG, which can then go to rasterise for palette output or to renderSmooth
 * for full colour. rasterise lets the samples of each block vote through exactIndex and passes the
 * block to ditherIndex when off-palette samples win. Errors come back as text for the caller to
 * check.
 */
#include "raster.h"

#include "palette.h"

#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <array>

namespace art {
namespace {

constexpr int kScale = 4;

// Antialiased samples are stored multiplied by alpha and would miss their palette colour:
// half-covered red (128, 0, 0, 128) becomes 255 red again. Alpha 0 returns early, which also
// avoids dividing by zero.
QRgb unpremultiplied(QRgb p) {
  const int a = qAlpha(p);
  if (a == 0 || a == 255) return p;
  return qRgba(qRed(p) * 255 / a, qGreen(p) * 255 / a, qBlue(p) * 255 / a, a);
}

}  // namespace

QByteArray withIncludes(const QByteArray& svg, const QString& dir, QString* error) {
  static const QRegularExpression include(QStringLiteral(R"re(<include\s+href="([^"]+)"\s*/>)re"));
  QString text = QString::fromUtf8(svg);
  QString out;
  qsizetype from = 0;
  // Copies the text between matches and pastes each file in place of its tag. Pasted text is not
  // searched again, so an include inside an included file stays as it is.
  for (auto it = include.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    out += QStringView(text).mid(from, m.capturedStart(0) - from);
    from = m.capturedEnd(0);
    QFile f(dir + "/" + m.captured(1));
    if (!f.open(QIODevice::ReadOnly)) {
      *error = QStringLiteral("cannot read the included %1").arg(m.captured(1));
      return {};
    }
    const QString inner = QString::fromUtf8(f.readAll());
    // Takes what lies between the root's opening tag and the last closing one, so the root's own
    // attributes, such as its view box, are dropped.
    const qsizetype open = inner.indexOf(QLatin1String(">"), inner.indexOf(QLatin1String("<svg")));
    const qsizetype close = inner.lastIndexOf(QLatin1String("</svg>"));
    if (open < 0 || close < open) {
      *error = QStringLiteral("the included %1 is no SVG").arg(m.captured(1));
      return {};
    }
    out += QStringView(inner).mid(open + 1, close - open - 1);
  }
  out += QStringView(text).mid(from);
  return out.toUtf8();
}

QByteArray withLayers(const QByteArray& svg, const QStringList& shown) {
  static const QRegularExpression variantGroup(QStringLiteral(R"re(<g\b[^>]*\bid="(v-[^"]+)")re"));
  QString text = QString::fromUtf8(svg);
  QString out;
  qsizetype from = 0;
  for (auto it = variantGroup.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    // The match ends just after the id's closing quote, so the added text becomes another
    // attribute of the same tag. Names in `shown` need their "v-" prefix.
    out += QStringView(text).mid(from, m.capturedEnd(0) - from);
    if (!shown.contains(m.captured(1))) out += QStringLiteral(R"( display="none")");
    from = m.capturedEnd(0);
  }
  out += QStringView(text).mid(from);
  return out.toUtf8();
}

Raster rasterise(const QByteArray& svg, QSize size, bool opaque) {
  Raster r;
  QSvgRenderer renderer(svg);
  if (!renderer.isValid()) {
    r.error = QStringLiteral("the SVG does not parse");
    return r;
  }
  QImage big(size * kScale, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, and uncovered samples must read as transparent.
  big.fill(Qt::transparent);
  {
    // The inner scope ends the painter before the pixels are read below.
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(size * kScale)));
  }

  r.indexed = QImage(size, QImage::Format_Indexed8);
  r.indexed.setColorTable(colorTable());
  r.inside = QImage(size, QImage::Format_Grayscale8);
  int uncovered = 0;
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      std::array<int, 16> votes{};
      int offVotes = 0, covered = 0;
      long sumR = 0, sumG = 0, sumB = 0;
      for (int sy = 0; sy < kScale; ++sy) {
        const auto* line = reinterpret_cast<const QRgb*>(big.constScanLine(y * kScale + sy));
        for (int sx = 0; sx < kScale; ++sx) {
          const QRgb p = unpremultiplied(line[x * kScale + sx]);
          if (qAlpha(p) < 128) continue;
          ++covered;
          const int idx = exactIndex(p);
          if (idx >= 0) {
            ++votes[idx];
          } else {
            ++offVotes;
            sumR += qRed(p), sumG += qGreen(p), sumB += qBlue(p);
          }
        }
      }
      // At least 8 of the 16 samples must be covered.
      const bool in = covered * 2 >= kScale * kScale;
      r.inside.scanLine(y)[x] = in ? 255 : 0;
      int index = kBlack;
      if (in) {
        int best = 0;
        for (int i = 1; i < 16; ++i)
          if (votes[i] > votes[best]) best = i;
        // Off-palette samples need to beat the strongest palette colour, not reach half: 6 against
        // 5 red and 5 white dithers, while a tie goes to the palette. Winning takes at least one
        // such sample, so the divisions are never by zero.
        if (offVotes > votes[best])
          index = ditherIndex(qRgb(sumR / offVotes, sumG / offVotes, sumB / offVotes), x, y);
        else
          index = best;
      } else if (opaque) {
        ++uncovered;
      }
      r.indexed.scanLine(y)[x] = uchar(index);
    }
  }
  // Both images are still complete here, with the uncovered pixels black.
  if (uncovered > 0) r.error = QStringLiteral("%1 pixels are not covered by the drawing").arg(uncovered);
  return r;
}

QImage renderSmooth(const QByteArray& svg, QSize size) {
  QSvgRenderer renderer(svg);
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
  // Painting has to end before the image is converted.
  p.end();
  return img.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace art
