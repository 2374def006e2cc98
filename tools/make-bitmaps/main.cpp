// make-bitmaps: renders the SVG art into the program's 16-colour bitmaps (4-bit BMP), cursors and icon.
//
//   make-bitmaps --art DIR --out DIR [--pixels FILE] [--preview DIR] [--desktop-icons DIR]
//
// --pixels also writes the pixels of everything written as a C++ source, for the program to
// compile in.
// --preview composes the card table and the puzzle screen as the game draws them, from the bitmaps
// just written, at 1x and 2x. --desktop-icons writes the icon in the sizes a desktop wants.
#include "catalogue.h"
#include "palette.h"
#include "pixels.h"
#include "preview.h"
#include "raster.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <cstdio>

namespace {

using namespace art;

bool fail(const QString& what) {
  std::fprintf(stderr, "make-bitmaps: %s\n", qPrintable(what));
  return false;
}

bool save(const QImage& img, const QString& path) {
  return img.save(path) || fail(QStringLiteral("cannot write %1").arg(path));
}

// A sprite is drawn AND its mask, then OR itself, so it must be black wherever the mask is white. It
// is kept black only there, so the two are exact complements: sprite outlines are drawn in navy.
bool writeSprite(const Raster& r, const Sheet& s, const QString& out) {
  QImage mask(r.indexed.size(), QImage::Format_Indexed8);
  mask.setColorTable(colorTable());
  for (int y = 0; y < mask.height(); ++y)
    for (int x = 0; x < mask.width(); ++x) {
      const bool in = r.inside.constScanLine(y)[x] != 0;
      if (in && r.indexed.constScanLine(y)[x] == kBlack)
        return fail(QStringLiteral("%1: black inside the shape at (%2, %3)").arg(s.source).arg(x).arg(y));
      mask.scanLine(y)[x] = in ? kBlack : kWhite;
    }
  return save(r.indexed, out + "/" + s.cuts[0].name + ".bmp") &&
         save(mask, out + "/" + s.cuts[1].name + ".bmp");
}

// Cursors and the icon keep the shape's outside transparent.
QImage withAlpha(const Raster& r) {
  QImage img(r.indexed.size(), QImage::Format_ARGB32);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      img.setPixel(x, y, r.inside.constScanLine(y)[x] ? kVga[r.indexed.constScanLine(y)[x]] : 0u);
  return img;
}

bool differsOnlyInside(const QImage& a, const QImage& b, const QRect& allowed, const Sheet& s) {
  int outside = 0;
  QRect where;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.constScanLine(y)[x] != b.constScanLine(y)[x] && !allowed.contains(x, y)) {
        ++outside;
        where |= QRect(x, y, 1, 1);
      }
  if (outside == 0) return true;
  return fail(QStringLiteral("%1 with %2: %3 pixels change outside (%4, %5, %6x%7), within (%8, %9, %10x%11)")
                  .arg(s.source, s.layers.join('+'))
                  .arg(outside)
                  .arg(allowed.x()).arg(allowed.y()).arg(allowed.width()).arg(allowed.height())
                  .arg(where.x()).arg(where.y()).arg(where.width()).arg(where.height()));
}

bool build(const QString& artDir, const QString& out) {
  QDir().mkpath(out);
  QHash<QString, QImage> firstOfSource;
  for (const Sheet& s : sheets()) {
    QFile f(artDir + "/" + s.source);
    if (!f.open(QIODevice::ReadOnly)) return fail(QStringLiteral("cannot read %1").arg(f.fileName()));
    QString error;
    const QByteArray svg = withIncludes(f.readAll(), QFileInfo(f).absolutePath(), &error);
    if (!error.isEmpty()) return fail(s.source + ": " + error);
    const Raster r = rasterise(withLayers(svg, s.layers), s.size, s.kind == Kind::Picture);
    if (!r.error.isEmpty()) return fail(s.source + ": " + r.error);

    if (!firstOfSource.contains(s.source))
      firstOfSource.insert(s.source, r.indexed);
    else if (!differsOnlyInside(firstOfSource[s.source], r.indexed, s.changes, s))
      return false;

    switch (s.kind) {
      case Kind::Picture:
        for (const Cut& c : s.cuts)
          if (!save(r.indexed.copy(c.rect), out + "/" + c.name + ".bmp")) return false;
        break;
      case Kind::Sprite:
        if (!writeSprite(r, s, out)) return false;
        break;
      case Kind::Cursor:
      case Kind::Icon:
        if (s.kind == Kind::Cursor && !r.inside.constScanLine(0)[0])
          return fail(s.source + ": the hot spot (the top-left pixel) is outside the shape");
        if (!save(withAlpha(r), out + "/" + s.cuts[0].name + ".png")) return false;
        break;
    }
  }
  for (const Blank& b : blanks()) {
    QImage img(b.size, QImage::Format_Indexed8);
    img.setColorTable(colorTable());
    img.fill(kBlack);
    if (!save(img, out + "/" + b.name + ".bmp")) return false;
  }
  return true;
}

bool desktopIcons(const QString& artDir, const QString& dir) {
  for (const Sheet& s : sheets()) {
    if (s.kind != Kind::Icon) continue;
    QFile f(artDir + "/" + s.source);
    if (!f.open(QIODevice::ReadOnly)) return fail(QStringLiteral("cannot read %1").arg(f.fileName()));
    const QByteArray svg = f.readAll();
    QDir().mkpath(dir);
    for (int size : {16, 32, 48, 64, 128, 256})
      if (!save(renderSmooth(svg, {size, size}), QStringLiteral("%1/zindys-quorble-%2.png").arg(dir).arg(size)))
        return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // SVG text needs fonts, and fonts need a GUI application, which needs no display here.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  QCommandLineParser cli;
  cli.setApplicationDescription("Renders the art into 16-colour bitmaps, cursors and the icon.");
  cli.addHelpOption();
  const QCommandLineOption artOpt("art", "Folder of the SVG sources.", "dir");
  const QCommandLineOption outOpt("out", "Folder for the bitmaps, cursors and icon.", "dir");
  const QCommandLineOption previewOpt("preview", "Also write preview PNGs into this folder.", "dir");
  const QCommandLineOption iconsOpt("desktop-icons", "Also write desktop icon PNGs here.", "dir");
  const QCommandLineOption pixelsOpt("pixels", "Also write the pixels as a C++ source.", "file");
  cli.addOptions({artOpt, outOpt, previewOpt, iconsOpt, pixelsOpt});
  cli.process(app);
  if (!cli.isSet(artOpt) || !cli.isSet(outOpt)) {
    std::fprintf(stderr, "make-bitmaps: --art and --out are needed\n");
    return 2;
  }
  const QString artDir = cli.value(artOpt), out = cli.value(outOpt);
  if (!build(artDir, out)) return 1;
  if (cli.isSet(pixelsOpt) && !writePixels(out, cli.value(pixelsOpt))) return 1;
  if (cli.isSet(iconsOpt) && !desktopIcons(artDir, cli.value(iconsOpt))) return 1;
  if (cli.isSet(previewOpt) && !writePreviews(out, cli.value(previewOpt))) return 1;
  return 0;
}
