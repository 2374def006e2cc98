/*
 * Turns a folder of images into C++ source to be compiled into a program. Each image gets a
 * palette in order of first appearance and its pixels packed as 4-bit indices; the text goes into
 * two buffers, one for the data arrays and one for the table rows that refer to them. The output
 * is opened after the last image is packed, so an unreadable or too colourful image leaves the old
 * output untouched.
 */
#include "pixels.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSaveFile>
#include <cstdio>
#include <vector>

namespace art {

namespace {
bool cannotWrite(const QString& file) {
  std::fprintf(stderr, "make-bitmaps: cannot write %s\n", qPrintable(file));
  return false;
}

constexpr int kPaletteSize = 16;
}  // namespace

bool writePixels(const QString& bitmaps, const QString& file) {
  // Sorting by name keeps the output order independent of the file system. Each base name becomes
  // part of an identifier below, so it must be unique and made of identifier characters.
  const QFileInfoList files =
      QDir(bitmaps).entryInfoList({"*.bmp", "*.png"}, QDir::Files, QDir::Name);
  QByteArray arrays, table;
  for (const QFileInfo& info : files) {
    const bool alpha = info.suffix() == "png";
    // As the program draws them: bitmaps in the display's format, cursors and the icon with their
    // transparency, premultiplied as the window system takes them. Every one has at most 16 such
    // values, so each pixel is kept as a 4-bit index into its own palette.
    const QImage img = QImage(info.filePath())
                           .convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied
                                                  : QImage::Format_RGB32);
    if (img.isNull()) {
      std::fprintf(stderr, "make-bitmaps: cannot read back %s\n", qPrintable(info.filePath()));
      return false;
    }
    std::vector<quint32> palette;
    QByteArray packed;
    // Each row starts on a fresh byte: 5 pixels take 3 bytes, and the last low half stays 0.
    const int rowBytes = (img.width() + 1) / 2;
    packed.reserve(rowBytes * img.height());
    for (int y = 0; y < img.height(); ++y) {
      const auto* row = reinterpret_cast<const quint32*>(img.constScanLine(y));
      for (int x = 0; x < img.width(); x += 2) {
        unsigned char byte = 0;
        for (int half = 0; half < 2 && x + half < img.width(); ++half) {
          const quint32 value = row[x + half];
          std::size_t index = 0;
          while (index < palette.size() && palette[index] != value) ++index;
          if (index == palette.size()) {
            if (palette.size() == kPaletteSize) {
              std::fprintf(stderr, "make-bitmaps: %s holds more than %d colours\n",
                           qPrintable(info.filePath()), kPaletteSize);
              return false;
            }
            palette.push_back(value);
          }
          // The left pixel takes the high half: indices 3 and 10 pack to 0x3a.
          byte |= static_cast<unsigned char>(index << (half ? 0 : 4));
        }
        packed += char(byte);
      }
    }
    // Unused entries become 0 so that each array has 16 values; no pixel refers to them.
    palette.resize(kPaletteSize, 0);

    const QByteArray name = info.completeBaseName().toLatin1();
    arrays += "const std::uint32_t k" + name + "Palette[] = {";
    for (int i = 0; i < kPaletteSize; ++i) {
      if (i % 8 == 0) arrays += "\n   ";
      arrays += " 0x" + QByteArray::number(palette[std::size_t(i)], 16) + "u,";
    }
    // A string literal compiles many times faster than a braced list of the same bytes.
    arrays += "\n};\nconst char k" + name + "[] =";
    for (qsizetype i = 0; i < packed.size(); ++i) {
      // Adjacent literals join into one. The compiler adds a zero byte at the end, so the array is
      // one byte longer than the pixel data.
      if (i % 32 == 0) arrays += "\n    \"";
      static const char kHex[] = "0123456789abcdef";
      const auto b = static_cast<unsigned char>(packed[i]);
      arrays += "\\x";
      arrays += kHex[b >> 4];
      arrays += kHex[b & 15];
      if (i % 32 == 31 || i + 1 == packed.size()) arrays += '"';
    }
    arrays += ";\n";
    table += QStringLiteral("    {\"%1\", %2, %3, %4, k%1Palette, k%1},\n")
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
  // QSaveFile remembers earlier write errors and makes commit fail, so the writes above go
  // unchecked; the target is replaced here or not at all.
  return out.commit() || cannotWrite(file);
}

}  // namespace art
