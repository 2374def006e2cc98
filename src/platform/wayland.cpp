// Pointer confinement on Wayland. Qt hands over its display and surfaces through its native
// interface; the protocol objects of our own live on an event queue of our own, so that binding
// them never dispatches Qt's events from inside ours. The seat's pointer is ours too: Qt 6.4's
// native interface crashes when asked for its pointer on a seat without one.
#include "platform/wayland.h"

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

#include <cstring>

#include "pointer-constraints-unstable-v1-client-protocol.h"

namespace platform {
namespace {

struct Globals {
  wl_display* display = nullptr;
  wl_event_queue* queue = nullptr;
  wl_compositor* compositor = nullptr;
  zwp_pointer_constraints_v1* constraints = nullptr;
  wl_seat* seat = nullptr;
  std::uint32_t capabilities = 0;
  wl_pointer* pointer = nullptr;
};

void OnCapabilities(void* data, wl_seat*, std::uint32_t capabilities) {
  static_cast<Globals*>(data)->capabilities = capabilities;
}
void OnSeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener = {OnCapabilities, OnSeatName};

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t) {
  auto& globals = *static_cast<Globals*>(data);
  if (std::strcmp(interface, zwp_pointer_constraints_v1_interface.name) == 0) {
    globals.constraints = static_cast<zwp_pointer_constraints_v1*>(
        wl_registry_bind(registry, name, &zwp_pointer_constraints_v1_interface, 1));
  } else if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
    globals.compositor =
        static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 1));
  } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals.seat) {
    globals.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    wl_seat_add_listener(globals.seat, &kSeatListener, &globals);
  }
}

void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

QPlatformNativeInterface* Native() {
  if (!qGuiApp || !QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
    return nullptr;
  }
  return QGuiApplication::platformNativeInterface();
}

// The compositor's globals, looked up once; null members where it has none.
Globals& TheGlobals() {
  static Globals globals = [] {
    Globals g;
    QPlatformNativeInterface* native = Native();
    if (!native) return g;
    g.display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
    if (!g.display) return g;
    g.queue = wl_display_create_queue(g.display);
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(g.display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), g.queue);
    wl_registry* registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    wl_registry_add_listener(registry, &kRegistryListener, &g);
    wl_display_roundtrip_queue(g.display, g.queue);  // the globals
    wl_display_roundtrip_queue(g.display, g.queue);  // the seat's capabilities
    wl_registry_destroy(registry);
    return g;
  }();
  return globals;
}

struct Confinement {
  zwp_confined_pointer_v1* confined = nullptr;
  wl_surface* surface = nullptr;
  QRect region;
};

Confinement& TheConfinement() {
  static Confinement confinement;
  return confinement;
}

void Release(Confinement& c) {
  if (c.confined) zwp_confined_pointer_v1_destroy(c.confined);
  c = Confinement{};
}

}  // namespace

void ConfineWaylandPointer(QWindow* window, std::optional<QRect> region) {
  QPlatformNativeInterface* native = Native();
  if (!native) return;
  Globals& globals = TheGlobals();
  if (!globals.constraints || !globals.compositor) return;
  wl_display_dispatch_queue_pending(globals.display, globals.queue);
  if (!globals.pointer && globals.seat && (globals.capabilities & WL_SEAT_CAPABILITY_POINTER)) {
    globals.pointer = wl_seat_get_pointer(globals.seat);
    // Its events go to Qt's queue, which drops them: this pointer has no listener.
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(globals.pointer), nullptr);
  }
  Confinement& current = TheConfinement();
  auto* surface = window && window->handle() && region
                     ? static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window))
                     : nullptr;
  wl_pointer* pointer = globals.pointer;
  if (surface && pointer && current.confined && current.surface == surface &&
      current.region == *region) {
    return;
  }
  // A surface has at most one constraint: the old one goes before a new one is asked for.
  Release(current);
  if (surface && pointer) {
    wl_region* area = nullptr;
    if (!region->isEmpty()) {
      area = wl_compositor_create_region(globals.compositor);
      wl_region_add(area, region->x(), region->y(), region->width(), region->height());
    }
    current.confined = zwp_pointer_constraints_v1_confine_pointer(
        globals.constraints, surface, pointer, area,
        ZWP_POINTER_CONSTRAINTS_V1_LIFETIME_PERSISTENT);
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(current.confined), nullptr);
    current.surface = surface;
    current.region = *region;
    if (area) wl_region_destroy(area);
  }
  wl_display_flush(globals.display);
}

}  // namespace platform
