// The compiled-in bitmaps, cursors and icon, decoded when the program was built: loading one wraps
// its pixels where they lie in the program, and a bitmap copies them only when it is drawn into.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

class QImage;

namespace platform {

struct ResourcePixels {
  const char* name;  // "BITMAP_1", "CURSOR_2", "ICON_1"
  int width, height;
  bool alpha;                    // premultiplied ARGB (cursors, the icon), else opaque RGB
  const std::uint32_t* pixels;  // rows top to bottom, width pixels each
};

// Every compiled-in resource; none when the program is built without its art.
std::span<const ResourcePixels> CompiledPixels();

// The named resource's picture, a null image when there is none. Names that are not compiled in
// are looked for in the Qt resources under :/res/ as NAME + fileSuffix (".bmp", ".png"), which a
// program may add of its own.
QImage ResourceImage(std::string_view name, const char* fileSuffix);

}  // namespace platform
