#include "platform/qt/forms/qt_wayland_decorations.h"

#include <QGuiApplication>

#include "platform/qt/forms/qt_wayland_client.h"

namespace ostrevane {
namespace {

bool AskCompositor() {
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return false;
    const WaylandClient* wayland = OpenWaylandClient();
    if (wayland == nullptr) return false;
    // A short connection of its own, on the display Qt uses: every client is offered the same
    // globals, and Qt's own connection is left alone.
    wl_display* display = wayland->displayConnect(nullptr);
    if (display == nullptr) return false;
    wl_registry* registry = wayland->GetRegistry(display);
    const WaylandClient::Global decorations =
        wayland->FindGlobal(display, nullptr, registry, "zxdg_decoration_manager_v1");
    wayland->Destroy(registry);
    wayland->displayDisconnect(display);
    return decorations.answered && decorations.name == 0;
}

}  // namespace

bool ProgramDrawsTitleBars() {
    static const bool drawn = AskCompositor();
    return drawn;
}

}  // namespace ostrevane
