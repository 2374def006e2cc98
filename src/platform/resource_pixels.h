// The compiled-in bitmaps, cursors and icon, decoded when the program was built and kept at 4 bits a
// pixel, as their 16-colour art is: a resource is expanded to 32 bits only when it is first needed.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

class QImage;

namespace platform {

struct ResourcePixels {
  const char* name;  // "BITMAP_1", "CURSOR_2", "ICON_1"
  int width, height;
  bool alpha;  // the palette holds premultiplied ARGB (cursors, the icon), else opaque RGB
  const std::uint32_t* palette;  // 16 entries
  // Rows top to bottom, (width + 1) / 2 bytes each: palette indices, the left pixel in the high half.
  const char* pixels;
};

// Every compiled-in resource; none when the program is built without its art.
std::span<const ResourcePixels> CompiledPixels();

// The compiled-in resource of that name; null when there is none.
const ResourcePixels* FindPixels(std::string_view name);

// The resource's pixels at 32 bits, in a picture of its own.
QImage Expand(const ResourcePixels& resource);

// The named resource's picture, a null image when there is none. Names that are not compiled in
// are looked for in the Qt resources under :/res/ as NAME + fileSuffix (".bmp", ".png"), which a
// program may add of its own.
QImage ResourceImage(std::string_view name, const char* fileSuffix);

}  // namespace platform
