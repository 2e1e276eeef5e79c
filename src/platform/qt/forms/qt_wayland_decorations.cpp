#include "platform/qt/forms/qt_wayland_decorations.h"

#include <QGuiApplication>
#include <cstdint>
#include <cstring>

#include "platform/qt/forms/qt_wayland_client.h"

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
    const WaylandClient* wayland = OpenWaylandClient();
    if (wayland == nullptr) return false;
    // A short connection of its own, on the display Qt uses: every client is offered the same
    // globals, and Qt's own connection is left alone.
    wl_display* display = wayland->displayConnect(nullptr);
    if (display == nullptr) return false;
    wl_registry* registry = wayland->GetRegistry(display);
    bool serverSide = false;
    wayland->AddListener(registry, &kListener, &serverSide);
    const bool answered = wayland->displayRoundtrip(display) >= 0;
    wayland->Destroy(registry);
    wayland->displayDisconnect(display);
    return answered && !serverSide;
}

}  // namespace

bool ProgramDrawsTitleBars() {
    static const bool drawn = AskCompositor();
    return drawn;
}

}  // namespace ostrevane
