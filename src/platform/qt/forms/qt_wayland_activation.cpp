#include "platform/qt/forms/qt_wayland_activation.h"

#include <qpa/qplatformnativeinterface.h>

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "platform/qt/forms/qt_wayland_client.h"
#include "start/running_copy.h"

namespace ostrevane {
namespace {

using Clock = std::chrono::steady_clock;

// The token of the request last carried out, and until when it may be used.
struct HandedOver {
    std::string token;
    Clock::time_point until;
};
HandedOver& Pending() {
    static HandedOver pending;
    return pending;
}

// The compositor's activation interface as its clients see it. Only `destroy` and `activate` are
// sent; `get_activation_token` is listed so that `activate` keeps its request number. Its
// `activate` names a wl_surface, whose description lives in libwayland-client.
constexpr const char* kActivationName = "xdg_activation_v1";
struct ActivationInterface {
    explicit ActivationInterface(const wl_interface* surface) : activateTypes{nullptr, surface} {}

    const wl_interface* noTypes[2] = {nullptr, nullptr};
    const wl_interface* activateTypes[2];
    const wl_message requests[3] = {
        {"destroy", "", noTypes},
        {"get_activation_token", "n", noTypes},
        {"activate", "so", activateTypes},
    };
    const wl_interface interface = {kActivationName, 1, 3, requests, 0, nullptr};
};
constexpr std::uint32_t kDestroy = 0;
constexpr std::uint32_t kActivate = 2;

// Asks the compositor, on Qt's own connection (the surface is one of its objects), to activate
// `window`'s surface with `token`. The globals are read on an event queue of this function's own,
// so none of Qt's events is handled here.
void Activate(QWindow* window, const std::string& token) {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    const WaylandClient* wayland = OpenWaylandClient();
    if (native == nullptr || wayland == nullptr) return;
    auto* display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
    auto* surface = static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window));
    if (display == nullptr || surface == nullptr) return;
    static const ActivationInterface activation(wayland->surfaceInterface);

    wl_event_queue* queue = wayland->displayCreateQueue(display);
    auto* ownDisplay = static_cast<wl_display*>(wayland->proxyCreateWrapper(display));
    wayland->proxySetQueue(reinterpret_cast<wl_proxy*>(ownDisplay), queue);
    wl_registry* registry = wayland->GetRegistry(ownDisplay);
    wayland->proxyWrapperDestroy(ownDisplay);
    const WaylandClient::Global manager =
        wayland->FindGlobal(display, queue, registry, kActivationName);
    if (manager.answered && manager.name != 0) {
        wl_proxy* proxy = wayland->Bind(registry, manager.name, &activation.interface, 1);
        wayland->proxyMarshalFlags(proxy, kActivate, nullptr, 1, 0, token.c_str(), surface);
        wayland->proxyMarshalFlags(proxy, kDestroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
    }
    wayland->Destroy(registry);
    wayland->displayFlush(display);
    wayland->eventQueueDestroy(queue);
}

// Activates its window with the token once the window is exposed, then goes. A window that is
// not exposed within a few seconds is left alone and the token dropped.
class ActivationOnExpose : public QObject {
public:
    ActivationOnExpose(QWindow* window, std::string token)
        : QObject(window), window_(window), token_(std::move(token)) {
        window->installEventFilter(this);
        QTimer::singleShot(kLongestWait, this, [this] { deleteLater(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Expose && window_->isExposed() &&
            !token_.empty()) {
            window_->removeEventFilter(this);
            // After the expose is handled: the window's first picture is committed then, which
            // is what maps it.
            QTimer::singleShot(0, this, [this] {
                if (window_ && window_->isVisible()) Activate(window_, token_);
                token_.clear();
                deleteLater();
            });
        }
        return false;
    }

private:
    static constexpr int kLongestWait = 5000;
    QPointer<QWindow> window_;
    std::string token_;
};

}  // namespace

std::string TakeLaunchActivationToken() {
    const char* value = std::getenv("XDG_ACTIVATION_TOKEN");
    std::string token = value != nullptr ? value : "";
    unsetenv("XDG_ACTIVATION_TOKEN");
    return token;
}

void HandOverActivation(std::string token) {
    // What the environment or a request holds is outside input: only what can be a token goes to
    // the compositor (a string longer than its messages allow would end the connection).
    if (!IsActivationToken(token)) token.clear();
    Pending() = {std::move(token), Clock::now() + kActivationTime};
}

void UseHandedOverActivation(QWidget* window) {
    HandedOver taken = std::exchange(Pending(), {});
    const std::string& token = taken.token;
    if (token.empty() || Clock::now() > taken.until || window == nullptr ||
        window->windowHandle() == nullptr ||
        !QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        return;
    }
    // Right after show() the window may still count as exposed from before it was hidden; its new
    // surface is mapped only with the picture that follows the compositor's first configure.
    new ActivationOnExpose(window->windowHandle(), std::move(taken.token));
}

}  // namespace ostrevane
