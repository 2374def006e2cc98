// Bitmaps, fonts, pens, cursors and the drawing of device contexts on 32-bit images.
#include "platform/gdi.h"

#include <QCursor>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <qpa/qplatformscreen.h>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/resource_pixels.h"
#include "platform/testing.h"
#include "platform/window.h"
#include "platform/window_impl.h"

using platform::test::CountLive;
using platform::test::Counted;

namespace platform {

// The pixels behind a TBitmap, held in one of two forms: a pointer to a compiled-in record, or a
// 32-bit image. The step from the first to the second happens at most once and is never undone.
struct BitmapData {
  // The one memory context that has this bitmap selected, or null. TMemoryDC sets and clears it;
  // the destructor uses it to make that context let go.
  TMemoryDC* selectedIn = nullptr;
  explicit BitmapData(QImage img) : image_(std::move(img)) { CountLive(Counted::Bitmap, +1); }
  // A compiled-in bitmap stays at 4 bits a pixel until it is selected or read.
  explicit BitmapData(const ResourcePixels& packed) : packed_(&packed) {
    CountLive(Counted::Bitmap, +1);
  }
  ~BitmapData();

  // The first call on a packed bitmap expands it and clears packed_ in the same step, so later
  // calls return the image already made, with whatever has been drawn on it.
  QImage& Image() {
    if (packed_) image_ = Expand(*std::exchange(packed_, nullptr));
    return image_;
  }
  // Answers from the packed record where there is one, so asking for the size does not cause an
  // expansion.
  TSize Size() const {
    return packed_ ? TSize{packed_->width, packed_->height} : TSize{image_.width(), image_.height()};
  }

 private:
  QImage image_;
  // Not owned: the record must outlive the bitmap. While this is set, image_ is still a null image
  // and must not be read directly.
  const ResourcePixels* packed_ = nullptr;
};

// Keeps the record as it was asked for beside the font made from it. Until Resolve() has run,
// `font` is just a default QFont, so drawing code has to go through TDC::FontFor.
struct FontData {
  TLogFont record;
  QFont font;
  bool resolved = false;  // the font is matched to the record when it is first drawn with
  explicit FontData(TLogFont r) : record(std::move(r)) { CountLive(Counted::Font, +1); }
  ~FontData() { CountLive(Counted::Font, -1); }
};

}  // namespace platform

// ---------------------------------------------------------------------------------------- bitmaps

TBitmap::TBitmap() = default;
TBitmap::TBitmap(TBitmap&&) noexcept = default;
TBitmap& TBitmap::operator=(TBitmap&& other) noexcept {
  if (this != &other) {
    // The old data goes first, so that data_ is empty when its destructor calls back into
    // RestoreBitmap. Were the incoming data already in place, that call would clear the incoming
    // bitmap's selectedIn instead.
    Delete();
    data_ = std::move(other.data_);
  }
  return *this;
}
TBitmap::~TBitmap() { Delete(); }

// A linear search by exact name. Bitmaps keep the returned pointer until they are expanded, so the
// records must stay where they are for that long.
const platform::ResourcePixels* platform::FindPixels(std::string_view name) {
  for (const ResourcePixels& r : CompiledPixels()) {
    if (name == r.name) return &r;
  }
  return nullptr;
}

// Palette entries are copied into the image unchanged, so they must already be 32-bit pixels in
// its format: with alpha, their colours are premultiplied.
QImage platform::Expand(const ResourcePixels& r) {
  QImage image(r.width, r.height,
               r.alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  // A byte holds two pixels: the table of every byte's pair writes both at once.
  std::array<std::array<std::uint32_t, 2>, 256> pairs;
  // The high four bits are the left pixel: byte 0x3A becomes palette[3] followed by palette[10].
  for (std::size_t b = 0; b < pairs.size(); ++b) pairs[b] = {r.palette[b >> 4], r.palette[b & 15]};
  const auto* in = reinterpret_cast<const unsigned char*>(r.pixels);
  // Rows are padded to a whole byte only. A width of 5 takes 3 bytes: two whole pairs, and a last
  // byte of which only the high half is used.
  const int rowBytes = (r.width + 1) / 2, whole = r.width / 2;
  for (int y = 0; y < r.height; ++y, in += rowBytes) {
    auto* out = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
    for (int i = 0; i < whole; ++i) std::memcpy(out + 2 * i, pairs[in[i]].data(), 8);
    // The last pixel of an odd width is written alone; writing its pair would run one pixel past
    // the row's width.
    if (r.width % 2) out[r.width - 1] = pairs[in[whole]][0];
  }
  return image;
}

// A compiled-in picture wins over a resource file of the same name. When there is neither, the
// result is a null image, which callers must test for.
QImage platform::ResourceImage(std::string_view name, const char* fileSuffix) {
  if (const ResourcePixels* r = FindPixels(name)) return Expand(*r);
  // Asked for a file that is not there, the image reader tries every image plugin: ask first.
  const QString path = QStringLiteral(":/res/") +
                       QString::fromLatin1(name.data(), qsizetype(name.size())) +
                       QLatin1String(fileSuffix);
  return QFile::exists(path) ? QImage(path) : QImage();
}

// An unknown name gives a bitmap without data: its Size() is a default TSize, its Pixel() is 0,
// and a memory context refuses to select it.
TBitmap TBitmap::Load(std::string_view resourceName) {
  TBitmap bitmap;
  if (const platform::ResourcePixels* packed = platform::FindPixels(resourceName)) {
    bitmap.data_ = std::make_unique<platform::BitmapData>(*packed);
    return bitmap;
  }
  QImage image = platform::ResourceImage(resourceName, ".bmp");
  if (!image.isNull()) {
    // Drawing treats scan lines as rows of 32-bit pixels. An image left at 8 bits a pixel would
    // have rows too short for that, and reads would run past them.
    if (image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);
    bitmap.data_ = std::make_unique<platform::BitmapData>(std::move(image));
  }
  return bitmap;
}

// A width or height of zero or less gives a bitmap without data.
TBitmap TBitmap::Create(int width, int height) {
  TBitmap bitmap;
  if (width > 0 && height > 0) {
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::white);
    bitmap.data_ = std::make_unique<platform::BitmapData>(std::move(image));
  }
  return bitmap;
}

void TBitmap::Delete() { data_.reset(); }

TSize TBitmap::Size() const { return data_ ? data_->Size() : TSize{}; }

// The result is 0xRRGGBB, without the alpha byte. Outside the picture, or without data, it is 0,
// which cannot be told from black. Reading a pixel expands a packed bitmap.
std::uint32_t TBitmap::Pixel(int x, int y) const {
  if (!data_ || !data_->Image().valid(x, y)) return 0;
  return data_->Image().pixel(x, y) & 0xFFFFFF;
}

// ------------------------------------------------------------------------------------------ fonts

TFont::TFont(TFont&&) noexcept = default;
TFont& TFont::operator=(TFont&&) noexcept = default;
TFont::~TFont() = default;

TFont TFont::Create(const TLogFont& record) {
  // Matching the record to a real font needs the font database, whose start-up costs tens of
  // milliseconds: that waits until the font is first used, after the window is on the screen.
  TFont result;
  result.data_ = std::make_shared<platform::FontData>(record);
  return result;
}

namespace {
// Turns the record into a QFont, once for each FontData. The order matters: face, weight and
// hinting are set before the size is measured, and the size before the width, since each
// measurement depends on what was set before it.
void Resolve(platform::FontData& data) {
  if (data.resolved) return;
  data.resolved = true;
  const TLogFont& record = data.record;
  QFont& f = data.font;
  // fontconfig maps the classic Windows faces to their metric-compatible Liberation fonts.
  f.setFamilies({QString::fromStdString(record.faceName), QStringLiteral("Liberation Serif")});
  // Only the upper four bits are compared, so 0x12 asks for a serif face just as 0x10 does.
  f.setStyleHint((record.pitchAndFamily & 0xF0) == 0x10 ? QFont::Serif : QFont::AnyStyle);
  // Only two weights come out: 599 is normal, 600 is bold.
  f.setWeight(record.weight >= 600 ? QFont::Bold : QFont::Normal);
  f.setItalic(record.italic);
  f.setUnderline(record.underline);
  f.setStrikeOut(record.strikeOut);
  f.setKerning(false);
  f.setHintingPreference(QFont::PreferFullHinting);
  if (record.height > 0) {
    // A cell height: the largest pixel size whose ascent + descent does not exceed it.
    int size = record.height;
    f.setPixelSize(size);
    // The metrics are built anew for each size, because a QFontMetrics does not follow later
    // changes to the font. For a height of 16, a face measuring 18 at size 16, 17 at 15 and 16 at
    // 14 ends at 14.
    while (size > 1 && QFontMetrics(f).height() > record.height) {
      f.setPixelSize(--size);
    }
  } else if (record.height < 0) {
    // A negative height gives the pixel size directly, without the cell's extra space: -13 becomes
    // size 13.
    f.setPixelSize(-record.height);
  } else {
    // Qt does not accept a pixel size of 0, so a height of zero gets the same size as the fallback
    // font in FontFor.
    f.setPixelSize(16);
  }
  if (record.width > 0) {
    // The stretch is a percentage of the natural average width: 6 wanted where the face has 8
    // gives 75. The lower limit of 1 keeps the division below from dividing by zero.
    const int natural = std::max(1, QFontMetrics(f).averageCharWidth());
    f.setStretch(std::clamp(100 * record.width / natural, 1, 4000));
  }
}
}  // namespace

void TFont::Delete() { data_.reset(); }

// The reference points into the font's own data, so it must not be kept past Delete(). A font
// without data answers with a shared default record.
const TLogFont& TFont::Record() const {
  static const TLogFont none;
  return data_ ? data_->record : none;
}

// ------------------------------------------------------------------------------------------- pens

TPen::TPen(TColor color, int width) : color_(color), width_(std::max(1, width)), live_(true) {
  CountLive(Counted::Pen, +1);
}
// live_ moves with the pen, so the pair still counts as one and the emptied pen's destructor
// leaves the count alone.
TPen::TPen(TPen&& other) noexcept
    : color_(other.color_), width_(other.width_), live_(std::exchange(other.live_, false)) {}
TPen& TPen::operator=(TPen&& other) noexcept {
  // Without this test, assigning a pen to itself would lower the count here and again in the
  // destructor.
  if (this != &other) {
    if (live_) CountLive(Counted::Pen, -1);
    color_ = other.color_;
    width_ = other.width_;
    live_ = std::exchange(other.live_, false);
  }
  return *this;
}
TPen::~TPen() {
  if (live_) CountLive(Counted::Pen, -1);
}

// ---------------------------------------------------------------------------------------- contexts

namespace {
QColor ToQColor(TColor c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
QString FromLatin1(std::string_view text) {
  return QString::fromLatin1(text.data(), qsizetype(text.size()));
}
}  // namespace

// With no font selected, or one that was deleted, text is drawn in 16-pixel Liberation Sans.
// Otherwise this is where the delayed matching of the font takes place.
QFont TDC::FontFor(const TFont* font) {
  if (font && font->data_) {
    Resolve(*font->data_);
    return font->data_->font;
  }
  QFont system(QStringLiteral("Liberation Sans"));
  system.setPixelSize(16);
  return system;
}

TDC::TDC() { CountLive(Counted::Context, +1); }
TDC::~TDC() { CountLive(Counted::Context, -1); }

// The source size is passed on as w and h, so a negative value fails StretchBlt's check and
// nothing is drawn; mirroring has to be asked of StretchBlt.
void TDC::BitBlt(int x, int y, int w, int h, TDC& source, int sx, int sy, std::uint32_t rop) {
  StretchBlt(x, y, w, h, source, sx, sy, w, h, rop);
}

void TDC::StretchBlt(int x, int y, int w, int h, TDC& source, int sx, int sy, int sw, int sh,
                     std::uint32_t rop) {
  if (w == 0 || h == 0 || sw <= 0 || sh <= 0) return;
  const bool mirrorX = w < 0;
  const bool mirrorY = h < 0;
  TRect dst{x, y, x + w, y + h};
  // A mirrored picture runs from x leftwards and includes column x: x = 10 and w = -4 cover
  // columns 7 to 10, so left is 7 and right, which is exclusive, is 11.
  if (mirrorX) dst.left = x + w + 1, dst.right = x + 1;
  if (mirrorY) dst.top = y + h + 1, dst.bottom = y + 1;
  Blit<std::uint32_t>(dst, source, sx, sy, sw, sh, mirrorX, mirrorY, rop);
}

namespace {
// A row of `out` combined with one of `in`, 16 bytes at a time: the masks of every sprite and
// card flight go through here, and builds that do not vectorize on their own (unoptimized,
// sanitized) would otherwise take and check one pixel at a time.
template <class Pixel, class Op>
void CombineRow(Pixel* out, const Pixel* in, int n, Op op) {
  constexpr int kPerBlock = 16 / sizeof(Pixel);
  using Block [[gnu::vector_size(16), gnu::aligned(alignof(Pixel)), gnu::may_alias]] = Pixel;
  int i = 0;
  for (; i + kPerBlock <= n; i += kPerBlock) {
    // Block has only the alignment of a single pixel, since a clipped row can start at any column
    // and not just at a multiple of 16 bytes.
    auto* to = reinterpret_cast<Block*>(out + i);
    *to = op(*to, *reinterpret_cast<const Block*>(in + i));
  }
  // The pixels that do not fill a block: of 10 pixels, two blocks take 8 and this loop takes 2.
  for (; i < n; ++i) out[i] = op(out[i], in[i]);
}
}  // namespace

template <class Pixel>
void TDC::Blit(const TRect& dst, TDC& source, int sx, int sy, int sw, int sh, bool mirrorX,
               bool mirrorY, std::uint32_t rop) {
  QImage* to = Image();
  QImage* from = source.Image();
  if (!to || !from || to->isNull() || from->isNull()) return;
  const int dw = dst.Width(), dh = dst.Height();
  // Only the loop bounds are clipped. dst itself stays whole, because the scaling below is worked
  // out from its full size and would shift if the cut-off part were dropped.
  const int left = std::max(dst.left, 0), right = std::min(dst.right, to->width());
  const int top = std::max(dst.top, 0), bottom = std::min(dst.bottom, to->height());
  if (left >= right || top >= bottom) return;
  // When source and destination are one image, read from a copy of the source part.
  QImage copy;
  const QImage* src = from;
  // The images are compared, not the contexts, since two contexts can draw on the same one.
  // Without the copy, overlapping areas would read pixels already overwritten, and memcpy does not
  // allow overlap.
  if (from == to) {
    copy = from->copy();
    src = &copy;
  }
  const int srcW = src->width(), srcH = src->height();
  bool drew = false;
  // SRCAND with a white source pixel and SRCPAINT with a black one leave the destination's colour
  // as it was, which is how a mask followed by a picture draws a sprite. Any other operation is a
  // plain copy.
  auto combine = [rop](Pixel* out, const Pixel* in, int n) {
    switch (rop) {
      case SRCAND: CombineRow(out, in, n, [](auto a, auto b) { return a & b; }); break;
      case SRCPAINT: CombineRow(out, in, n, [](auto a, auto b) { return a | b; }); break;
      default: std::memcpy(out, in, std::size_t(n) * sizeof(Pixel)); break;
    }
  };
  if (!mirrorX && sw == dw) {
    // A copy at the same width: whole runs of pixels (both images are 32-bit RGB, alpha set).
    const int firstCol = std::max(left, dst.left + (0 - sx)), lastCol = std::min(right, dst.left + (srcW - sx));
    // These bounds also leave out columns the source does not have: with sx = -3 and dst.left =
    // 10, drawing starts at column 13, which reads source column 0.
    if (firstCol >= lastCol) return;
    for (int y = top; y < bottom; ++y) {
      // Whole-number scaling repeats or skips rows: with 10 source rows on 20, destination rows 0
      // and 1 both read row 0. Upside-down and vertically stretched copies take this path too, as
      // long as the width is unchanged.
      int row = (y - dst.top) * sh / dh;
      if (mirrorY) row = sh - 1 - row;
      const int syy = sy + row;
      // Rows outside the source leave the destination as it is.
      if (syy < 0 || syy >= srcH) continue;
      const auto* in = reinterpret_cast<const Pixel*>(src->constScanLine(syy)) + sx + (firstCol - dst.left);
      auto* out = reinterpret_cast<Pixel*>(to->scanLine(y)) + firstCol;
      combine(out, in, lastCol - firstCol);
      drew = true;
    }
    // One rectangle is reported for the whole copy; it may include rows that were skipped.
    if (drew) Changed(TRect{firstCol, top, lastCol, bottom});
    return;
  }
  // Stretched or mirrored: which source column each destination column reads; -1 where none.
  std::vector<int> columns(std::size_t(right - left));
  for (int x = left; x < right; ++x) {
    int col = (x - dst.left) * sw / dw;
    // Mirroring counts from the far end of the source part: with sw = 4, column 0 reads column 3.
    if (mirrorX) col = sw - 1 - col;
    const int sxx = sx + col;
    columns[std::size_t(x - left)] = sxx >= 0 && sxx < srcW ? sxx : -1;
  }
  for (int y = top; y < bottom; ++y) {
    int row = (y - dst.top) * sh / dh;
    if (mirrorY) row = sh - 1 - row;
    const int syy = sy + row;
    if (syy < 0 || syy >= srcH) continue;
    const auto* in = reinterpret_cast<const Pixel*>(src->constScanLine(syy));
    // Starts at the clipped left edge, because columns[0] belongs to that column and not to
    // dst.left.
    auto* out = reinterpret_cast<Pixel*>(to->scanLine(y)) + left;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (columns[i] < 0) continue;
      const Pixel p = in[columns[i]];
      switch (rop) {
        case SRCAND: out[i] &= p; break;
        case SRCPAINT: out[i] |= p; break;
        default: out[i] = p; break;
      }
      drew = true;
    }
  }
  if (drew) Changed(TRect{left, top, right, bottom});
}

// Only the address is kept, so the font must live until another is selected or the previous one
// restored. The result is null if none was selected, and RestoreFont accepts that.
const TFont* TDC::SelectObject(const TFont& font) { return std::exchange(font_, &font); }
const TPen* TDC::SelectObject(const TPen& pen) { return std::exchange(pen_, &pen); }
void TDC::RestoreFont(const TFont* previous) { font_ = previous; }
void TDC::RestorePen(const TPen* previous) { pen_ = previous; }
TColor TDC::SetTextColor(TColor color) { return std::exchange(textColor_, color); }
TColor TDC::SetBkColor(TColor color) { return std::exchange(bkColor_, color); }
int TDC::SetBkMode(int mode) { return std::exchange(bkMode_, mode); }

// (x, y) is the top left corner of the text cell. OnTextOut is told of each call, even when
// nothing is then drawn. A context with a painter draws through it and reports no change;
// otherwise the image is drawn on and the cell reported.
void TDC::TextOut(int x, int y, std::string_view text) {
  OnTextOut(x, y, text);
  const QFont font = FontFor(font_);
  const QString string = FromLatin1(text);
  const QFontMetrics metrics(font);
  const TRect cell{x, y, x + metrics.horizontalAdvance(string), y + metrics.height()};
  auto draw = [&](QPainter& painter) {
    painter.setFont(font);
    if (bkMode_ == OPAQUE) {
      painter.fillRect(QRect(cell.left, cell.top, cell.Width(), cell.Height()), ToQColor(bkColor_));
    }
    painter.setPen(ToQColor(textColor_));
    // Qt places text by its baseline, hence the ascent added to the top of the cell.
    painter.drawText(x, y + metrics.ascent(), string);
  };
  if (QPainter* painter = Painter()) {
    draw(*painter);
    return;
  }
  QImage* image = Image();
  if (!image || image->isNull() || string.isEmpty()) return;
  {
    // This painter lives only to the end of the block, so painting on the image has finished
    // before Changed is called.
    QPainter painter(image);
    draw(painter);
  }
  Changed(cell);
}

// Uses the same font and text conversion as TextOut, so the result is the size of the cell TextOut
// fills.
TSize TDC::GetTextExtent(std::string_view text) {
  const QFontMetrics metrics(FontFor(font_));
  return TSize{metrics.horizontalAdvance(FromLatin1(text)), metrics.height()};
}

TTextMetric TDC::GetTextMetrics() {
  const QFont font = FontFor(font_);
  const QFontMetrics metrics(font);
  TTextMetric tm;
  tm.ascent = metrics.ascent();
  tm.descent = metrics.descent();
  tm.height = metrics.height();
  // The part of the cell height beyond the pixel size: a height of 18 at size 16 gives 2.
  tm.internalLeading = std::max(0, tm.height - font.pixelSize());
  tm.externalLeading = metrics.leading();
  tm.aveCharWidth = metrics.averageCharWidth();
  return tm;
}

void TDC::MoveTo(int x, int y) { position_ = {x, y}; }

void TDC::LineTo(int x, int y) {
  // The position moves on even when there is nothing to draw on, so a chain of lines keeps its
  // course.
  const TPoint from = std::exchange(position_, TPoint{x, y});
  const TColor color = pen_ ? pen_->Color() : 0;
  const int width = pen_ ? pen_->Width() : 1;
  if (QPainter* painter = Painter()) {
    painter->setPen(QPen(ToQColor(color), width));
    painter->drawLine(from.x, from.y, x, y);
    return;
  }
  QImage* image = Image();
  if (!image || image->isNull()) return;
  // Frames are made of horizontal and vertical lines: draw those exactly, without the end point,
  // a wide pen straddling the path (width 2 covers the line's row or column and the one before).
  TRect band;
  // Width 3 gives 1, so a horizontal line covers rows y - 1 to y + 1.
  const int before = width / 2;
  if (from.y == y) {
    band = {std::min(from.x, x), y - before, std::max(from.x, x), y - before + width};
    // Drawn leftwards, the start must be included and the end left out: from 10 to 4 the band
    // 4..10 becomes 5..11, which covers columns 5 to 10. The same is done below for lines going
    // up.
    if (x < from.x) band.left += 1, band.right += 1;
  } else if (from.x == x) {
    band = {x - before, std::min(from.y, y), x - before + width, std::max(from.y, y)};
    if (y < from.y) band.top += 1, band.bottom += 1;
  } else {
    {
      QPainter painter(image);
      painter.setPen(QPen(ToQColor(color), width));
      painter.drawLine(from.x, from.y, x, y);
    }
    // Widened by the pen's width on each side, so that the thickness of a slanting line is
    // reported too.
    Changed(TRect{std::min(from.x, x) - width, std::min(from.y, y) - width,
                  std::max(from.x, x) + width, std::max(from.y, y) + width});
    return;
  }
  // FillRect clips the band and reports the change. A line of no length has an empty band and
  // draws nothing.
  FillRect(band, color);
}

void TDC::FillRect(const TRect& rect, TColor color) {
  // The image is preferred here and the painter used only without one, the reverse of TextOut and
  // LineTo.
  QImage* image = Image();
  if (!image || image->isNull()) {
    if (QPainter* painter = Painter()) {
      painter->fillRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()), ToQColor(color));
    }
    return;
  }
  const TRect r{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, image->width()),
                std::min(rect.bottom, image->height())};
  if (r.IsEmpty()) return;
  // The alpha byte is set to full, as Format_RGB32 expects; SRCAND and SRCPAINT between two such
  // pixels keep it full.
  const std::uint32_t pixel =
      0xFF000000u | (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
  for (int y = r.top; y < r.bottom; ++y) {
    auto* out = reinterpret_cast<std::uint32_t*>(image->scanLine(y));
    std::fill(out + r.left, out + r.right, pixel);
  }
  Changed(r);
}

// The resolution is a fixed 96 whatever the screen, while the width and height are those of the
// image drawn on.
int TDC::GetDeviceCaps(int index) const {
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case HORZRES: return Image() ? Image()->width() : 0;
    case VERTRES: return Image() ? Image()->height() : 0;
    default: return 0;
  }
}

std::uint32_t TDC::GetPixel(int x, int y) const {
  const QImage* image = Image();
  if (!image || !image->valid(x, y)) return 0;
  return image->pixel(x, y) & 0xFFFFFF;
}

// ----------------------------------------------------------------------------- window and screen

TWindowDC::TWindowDC(TFrameWindow& window) : window_(window) {}
// Drawing goes to the window's surface; it is pushed to the screen here at the latest, or earlier
// by a call to Flush(). The window must therefore outlive the context.
TWindowDC::~TWindowDC() { Flush(); }
void TWindowDC::Flush() { window_.Impl().PushToScreen(); }
QImage* TWindowDC::Image() const { return &window_.Surface(); }
void TWindowDC::Changed(const TRect& rect) { window_.SurfaceChanged(rect); }
int TWindowDC::GetDeviceCaps(int index) const {
  // A window's context answers with the size of the whole screen, where the base class would give
  // that of the window's surface.
  if (index == HORZRES || index == VERTRES) return TScreenDC().GetDeviceCaps(index);
  return TDC::GetDeviceCaps(index);
}

TScreenDC::TScreenDC() = default;
TScreenDC::~TScreenDC() = default;
int TScreenDC::GetDeviceCaps(int index) const {
  // On X11 the screen's own pixels: at a fractional scale the toolkit's logical size, multiplied
  // back, can come out a pixel more than the screen has.
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen && screen->handle() && QGuiApplication::platformName() == QLatin1String("xcb")) {
    const QRect native = screen->handle()->geometry();
    if (index == HORZRES) return native.width();
    if (index == VERTRES) return native.height();
  }
  // Without a screen a size of 640 by 480 is assumed. Otherwise the logical size is scaled back to
  // pixels: 1280 at a ratio of 1.5 gives 1920.
  const QRect geometry = screen ? screen->geometry() : QRect(0, 0, 640, 480);
  const double ratio = screen ? screen->devicePixelRatio() : 1.0;
  switch (index) {
    case HORZRES: return int(geometry.width() * ratio);
    case VERTRES: return int(geometry.height() * ratio);
    default: return TDC::GetDeviceCaps(index);
  }
}

// --------------------------------------------------------------------------------- memory context

platform::BitmapData::~BitmapData() {
  // TBitmap::Delete has emptied data_ by the time this runs, so RestoreBitmap only forgets the
  // bitmap and does not write to the object being destroyed. The context then draws on its initial
  // image again.
  if (selectedIn) selectedIn->RestoreBitmap();
  CountLive(Counted::Bitmap, -1);
}

// A one-pixel black image stands in until a bitmap is selected, so Image() has something to
// return. The context passed in has no influence.
TMemoryDC::TMemoryDC(const TDC&) : initial_(std::make_unique<QImage>(1, 1, QImage::Format_RGB32)) {
  initial_->fill(Qt::black);
}

// Clears the bitmap's selectedIn, which would otherwise point to a context that is gone.
TMemoryDC::~TMemoryDC() { RestoreBitmap(); }

// A bitmap without data, or one selected in another context, is refused, and the current selection
// then stays as it was.
bool TMemoryDC::SelectObject(TBitmap& bitmap) {
  if (!bitmap.data_) return false;
  if (bitmap.data_->selectedIn && bitmap.data_->selectedIn != this) return false;
  // Must come before selectedIn is set: when the same bitmap is selected again, a later call would
  // clear the new mark.
  RestoreBitmap();
  bitmap.data_->Image();  // expanded now, so that drawing with it never has to
  bitmap.data_->selectedIn = this;
  selected_ = &bitmap;
  return true;
}

void TMemoryDC::RestoreBitmap() {
  if (selected_ && selected_->data_) selected_->data_->selectedIn = nullptr;
  selected_ = nullptr;
}

QImage* TMemoryDC::Image() const {
  if (selected_ && selected_->data_) return &selected_->data_->Image();
  return initial_.get();
}

// ---------------------------------------------------------------------------------------- cursors

TCursor::TCursor(TCursor&& other) noexcept
    : shape_(std::exchange(other.shape_, Shape::None)),
      name_(std::move(other.name_)),
      image_(std::move(other.image_)) {}
// The source is left with Shape::None, so its destructor does not count the cursor down a second
// time.
TCursor& TCursor::operator=(TCursor&& other) noexcept {
  if (this != &other) {
    Destroy();
    shape_ = std::exchange(other.shape_, Shape::None);
    name_ = std::move(other.name_);
    image_ = std::move(other.image_);
  }
  return *this;
}
TCursor::~TCursor() { Destroy(); }

// If the picture is not found, the cursor is returned without an image and is not counted.
TCursor TCursor::Load(std::string_view resourceName) {
  TCursor cursor;
  const QImage image = platform::ResourceImage(resourceName, ".png");
  if (!image.isNull()) {
    cursor.shape_ = Shape::Custom;
    cursor.name_ = std::string(resourceName);
    // Made here once: a cursor made from a picture works out its mask, which the pointer's moves
    // between the table's places would otherwise pay for at every change.
    cursor.image_ = std::make_shared<QCursor>(QPixmap::fromImage(image), 0, 0);
    CountLive(Counted::Cursor, +1);
  }
  return cursor;
}

// One shared arrow, made at the first call. It has no image and, not being Custom, is never
// counted.
const TCursor& TCursor::Arrow() {
  static const TCursor arrow = [] {
    TCursor c;
    c.shape_ = Shape::Arrow;
    c.name_ = "arrow";
    return c;
  }();
  return arrow;
}

// Setting the shape to None makes a second call harmless: the count goes down once for each loaded
// cursor.
void TCursor::Destroy() {
  if (shape_ == Shape::Custom) CountLive(Counted::Cursor, -1);
  shape_ = Shape::None;
  image_.reset();
}
