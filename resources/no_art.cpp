// A program built without its art: every bitmap, cursor and the icon load as null handles.
#include "platform/resource_pixels.h"

std::span<const platform::ResourcePixels> platform::CompiledPixels() { return {}; }
