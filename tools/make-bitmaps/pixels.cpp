#include "pixels.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSaveFile>
#include <cstdio>

namespace art {

namespace {
bool cannotWrite(const QString& file) {
  std::fprintf(stderr, "make-bitmaps: cannot write %s\n", qPrintable(file));
  return false;
}
}  // namespace

bool writePixels(const QString& bitmaps, const QString& file) {
  const QFileInfoList files =
      QDir(bitmaps).entryInfoList({"*.bmp", "*.png"}, QDir::Files, QDir::Name);
  QByteArray arrays, table;
  for (const QFileInfo& info : files) {
    const bool alpha = info.suffix() == "png";
    // As the program used to load them: bitmaps in the display's format, cursors and the icon
    // with their transparency, premultiplied as the window system takes them.
    const QImage img = QImage(info.filePath())
                           .convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied
                                                  : QImage::Format_RGB32);
    if (img.isNull()) {
      std::fprintf(stderr, "make-bitmaps: cannot read back %s\n", qPrintable(info.filePath()));
      return false;
    }
    const QByteArray name = info.completeBaseName().toLatin1();
    arrays += "alignas(16) const std::uint32_t k" + name + "[] = {";
    for (int y = 0; y < img.height(); ++y) {
      const auto* row = reinterpret_cast<const quint32*>(img.constScanLine(y));
      for (int x = 0; x < img.width(); ++x) {
        if ((y * img.width() + x) % 12 == 0) arrays += "\n   ";
        arrays += " 0x" + QByteArray::number(row[x], 16) + "u,";
      }
    }
    arrays += "\n};\n";
    table += QStringLiteral("    {\"%1\", %2, %3, %4, k%1},\n")
                 .arg(QString::fromLatin1(name))
                 .arg(img.width())
                 .arg(img.height())
                 .arg(alpha ? "true" : "false")
                 .toLatin1();
  }
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) return cannotWrite(file);
  out.write("// Made by make-bitmaps from the bitmaps, cursors and icon beside this file.\n"
            "#include \"platform/resource_pixels.h\"\n\n"
            "namespace platform {\nnamespace {\n\n");
  out.write(arrays);
  out.write("\nconst ResourcePixels kAll[] = {\n");
  out.write(table);
  out.write("};\n\n}  // namespace\n\n"
            "std::span<const ResourcePixels> CompiledPixels() { return kAll; }\n\n"
            "}  // namespace platform\n");
  return out.commit() || cannotWrite(file);
}

}  // namespace art
