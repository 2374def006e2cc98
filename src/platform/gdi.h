// Graphics objects and device contexts. Every object owns its handle (RAII): deleting one is
// resetting or destroying the object; a null object draws nothing and releases nothing.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/types.h"

class QFont;
class QImage;
class QPainter;
class TFrameWindow;
class TDC;

namespace platform {
struct BitmapData;
struct FontData;
}  // namespace platform

// A bitmap of the display's format (32-bit RGB).
class TBitmap {
 public:
  TBitmap();
  TBitmap(TBitmap&&) noexcept;
  TBitmap& operator=(TBitmap&&) noexcept;
  ~TBitmap();

  // "BITMAP_n" from the compiled-in resources; a null bitmap when there is none of that name.
  static TBitmap Load(std::string_view resourceName);
  // A blank bitmap of the given size (white).
  static TBitmap Create(int width, int height);

  explicit operator bool() const { return data_ != nullptr; }
  void Delete();
  TSize Size() const;
  // The pixel at (x, y) as 0x00RRGGBB; 0 outside the bitmap. For tests and checks.
  std::uint32_t Pixel(int x, int y) const;

 private:
  friend class TMemoryDC;
  friend class TDC;
  std::unique_ptr<platform::BitmapData> data_;
};

// A logical-font record: positive height = cell height (ascent + descent), negative = character
// height without internal leading; width 0 = the font's own aspect, else the average char width.
struct TLogFont {
  int height = 0;
  int width = 0;
  int escapement = 0;
  int orientation = 0;
  int weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  int charSet = 0;
  int outPrecision = 0;
  int clipPrecision = 0;
  int quality = 0;
  int pitchAndFamily = 0;
  std::string faceName;
};

struct TTextMetric {
  int height = 0;  // ascent + descent
  int ascent = 0;
  int descent = 0;
  int internalLeading = 0;
  int externalLeading = 0;
  int aveCharWidth = 0;
};

class TFont {
 public:
  TFont() = default;
  TFont(TFont&&) noexcept;
  TFont& operator=(TFont&&) noexcept;
  ~TFont();

  // Sizes are device pixels of whatever the font is drawn on.
  static TFont Create(const TLogFont& record);

  explicit operator bool() const { return data_ != nullptr; }
  void Delete();
  const TLogFont& Record() const;

 private:
  friend class TDC;
  std::shared_ptr<platform::FontData> data_;
};

// A solid pen.
class TPen {
 public:
  TPen() = default;
  TPen(TColor color, int width);
  TPen(TPen&&) noexcept;
  TPen& operator=(TPen&&) noexcept;
  ~TPen();
  explicit operator bool() const { return live_; }
  TColor Color() const { return color_; }
  int Width() const { return width_; }

 private:
  TColor color_ = 0;
  int width_ = 1;
  bool live_ = false;
};

// A device context: something to draw on. The drawing state (font, pen, text colour and
// background mode, current position) belongs to the context, as in the old graphics interface.
class TDC {
 public:
  TDC(const TDC&) = delete;
  TDC& operator=(const TDC&) = delete;
  virtual ~TDC();

  // Copies of w x h pixels from (sx, sy) of `source` to (x, y) of this context; clipped to both.
  void BitBlt(int x, int y, int w, int h, TDC& source, int sx, int sy, std::uint32_t rop);
  // Stretched copy; a negative destination width mirrors left to right and covers the |w| columns
  // that end at column x (x + w + 1 .. x), a negative height likewise upside down.
  void StretchBlt(int x, int y, int w, int h, TDC& source, int sx, int sy, int sw, int sh,
                  std::uint32_t rop);

  // Selecting returns what was selected before, so a caller can restore it.
  const TFont* SelectObject(const TFont& font);
  const TPen* SelectObject(const TPen& pen);
  void RestoreFont(const TFont* previous);
  void RestorePen(const TPen* previous);
  TColor SetTextColor(TColor color);
  TColor SetBkColor(TColor color);
  int SetBkMode(int mode);

  // (x, y) is the top left of the text's cell. Text is one byte per character (Latin-1).
  void TextOut(int x, int y, std::string_view text);
  TSize GetTextExtent(std::string_view text);
  TTextMetric GetTextMetrics();

  void MoveTo(int x, int y);
  // Draws with the selected pen from the current position up to, not including, (x, y).
  void LineTo(int x, int y);
  void FillRect(const TRect& rect, TColor color);

  virtual int GetDeviceCaps(int index) const;

  // The pixel at (x, y) as 0x00RRGGBB, 0 where there is nothing to read.
  std::uint32_t GetPixel(int x, int y) const;

 protected:
  TDC();
  // The pixels drawn on; null when the context has nothing to draw on.
  virtual QImage* Image() const = 0;
  // Called after drawing changed `rect` of Image().
  virtual void Changed(const TRect& rect) { (void)rect; }
  // Contexts that draw through a long-lived painter (printers) return it; others null.
  virtual QPainter* Painter() const { return nullptr; }
  // Record text output (for printer recordings); the default does nothing.
  virtual void OnTextOut(int x, int y, std::string_view text) { (void)x, (void)y, (void)text; }
  const TFont* CurrentFont() const { return font_; }
  static QFont FontFor(const TFont* font);

 private:
  template <class Pixel>
  void Blit(const TRect& dst, TDC& source, int sx, int sy, int sw, int sh, bool mirrorX,
            bool mirrorY, std::uint32_t rop);
  const TFont* font_ = nullptr;
  const TPen* pen_ = nullptr;
  TColor textColor_ = 0;
  TColor bkColor_ = RGB(255, 255, 255);
  int bkMode_ = OPAQUE;
  TPoint position_{};
};

// Draws on the window's surface; what it draws reaches the screen at once.
class TWindowDC : public TDC {
 public:
  explicit TWindowDC(TFrameWindow& window);
  ~TWindowDC() override;
  int GetDeviceCaps(int index) const override;
  // Puts what was drawn so far on the screen now (it goes there anyway when the context goes,
  // or whenever a wait lets time pass).
  void Flush();

 protected:
  QImage* Image() const override;
  void Changed(const TRect& rect) override;

 private:
  TFrameWindow& window_;
};

// The whole screen, for its metrics only (it has no pixels to draw on).
class TScreenDC : public TDC {
 public:
  TScreenDC();
  ~TScreenDC() override;
  int GetDeviceCaps(int index) const override;

 protected:
  QImage* Image() const override { return nullptr; }
};

// An off-screen context with one bitmap selected; a bitmap is selected in one context at a time.
class TMemoryDC : public TDC {
 public:
  explicit TMemoryDC(const TDC& compatibleWith);
  ~TMemoryDC() override;
  // Fails (returns false, selects nothing) for a null bitmap or one selected elsewhere.
  bool SelectObject(TBitmap& bitmap);
  using TDC::SelectObject;
  // Selects back the context's own initial bitmap (a 1 x 1 one).
  void RestoreBitmap();

 protected:
  QImage* Image() const override;

 private:
  std::unique_ptr<QImage> initial_;
  TBitmap* selected_ = nullptr;
};

// A mouse pointer shape. Predefined shapes and compiled-in "CURSOR_n" resources (hot spot top left).
class TCursor {
 public:
  enum class Shape { None, Arrow, Custom };
  TCursor() = default;
  TCursor(TCursor&&) noexcept;
  TCursor& operator=(TCursor&&) noexcept;
  ~TCursor();
  static TCursor Load(std::string_view resourceName);
  static const TCursor& Arrow();
  explicit operator bool() const { return shape_ != Shape::None; }
  void Destroy();
  Shape GetShape() const { return shape_; }
  const std::string& Name() const { return name_; }

 private:
  friend class TFrameWindow;
  Shape shape_ = Shape::None;
  std::string name_;
  std::shared_ptr<void> image_;  // the window system's cursor (a QCursor), made once when loaded
};
