// Pointer confinement through the compositor's pointer-constraints protocol, for native Wayland
// sessions. Private to the platform layer.
#pragma once

#include <QRect>
#include <optional>

class QWindow;

namespace platform {

// Confines the pointer to `region` of the window's surface (surface pixels; an empty rectangle:
// the whole surface) or lets it go (nullopt). Does nothing off Wayland, before the window has a
// surface, or where the compositor offers no pointer constraints: the game plays on regardless.
void ConfineWaylandPointer(QWindow* window, std::optional<QRect> region);

}  // namespace platform
