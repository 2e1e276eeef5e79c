#include "platform/qt/forms/qt_wayland_decorations.h"

#include <wayland-client.h>

#include <QGuiApplication>
#include <cstdint>
#include <cstring>

namespace ostrevane {
namespace {

// Listens to the compositor's globals for the one that offers server-side decorations.
void Global(void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
    if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0) {
        *static_cast<bool*>(data) = true;
    }
}
void GlobalRemoved(void*, wl_registry*, std::uint32_t) {}
constexpr wl_registry_listener kListener = {Global, GlobalRemoved};

bool AskCompositor() {
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return false;
    // A short connection of its own, on the display Qt uses: every client is offered the same
    // globals, and Qt's own connection is left alone.
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return false;
    wl_registry* registry = wl_display_get_registry(display);
    bool serverSide = false;
    wl_registry_add_listener(registry, &kListener, &serverSide);
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return answered && !serverSide;
}

}  // namespace

bool ProgramDrawsTitleBars() {
    static const bool drawn = AskCompositor();
    return drawn;
}

}  // namespace ostrevane
