#include "platform/qt/forms/qt_wayland_activation.h"

#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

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
// sent; `get_activation_token` is listed so that `activate` keeps its request number.
const wl_interface* kNoTypes[] = {nullptr, nullptr};
const wl_interface* kActivateTypes[] = {nullptr, &wl_surface_interface};
const wl_message kActivationRequests[] = {
    {"destroy", "", kNoTypes},
    {"get_activation_token", "n", kNoTypes},
    {"activate", "so", kActivateTypes},
};
constexpr std::uint32_t kDestroy = 0;
constexpr std::uint32_t kActivate = 2;
const wl_interface kActivationInterface = {"xdg_activation_v1", 1, 3,
                                           kActivationRequests, 0, nullptr};

void Global(void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t) {
    if (std::strcmp(interface, kActivationInterface.name) == 0) {
        *static_cast<std::uint32_t*>(data) = name;
    }
}
void GlobalRemoved(void*, wl_registry*, std::uint32_t) {}
constexpr wl_registry_listener kListener = {Global, GlobalRemoved};

// Asks the compositor, on Qt's own connection (the surface is one of its objects), to activate
// `window`'s surface with `token`. The globals are read on an event queue of this function's own,
// so none of Qt's events is handled here.
void Activate(QWindow* window, const std::string& token) {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (native == nullptr) return;
    auto* display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
    auto* surface = static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window));
    if (display == nullptr || surface == nullptr) return;

    wl_event_queue* queue = wl_display_create_queue(display);
    auto* ownDisplay = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(ownDisplay), queue);
    wl_registry* registry = wl_display_get_registry(ownDisplay);
    wl_proxy_wrapper_destroy(ownDisplay);
    std::uint32_t name = 0;
    wl_registry_add_listener(registry, &kListener, &name);
    if (wl_display_roundtrip_queue(display, queue) >= 0 && name != 0) {
        auto* activation =
            static_cast<wl_proxy*>(wl_registry_bind(registry, name, &kActivationInterface, 1));
        wl_proxy_marshal_flags(activation, kActivate, nullptr, 1, 0, token.c_str(), surface);
        wl_proxy_marshal_flags(activation, kDestroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
    }
    wl_registry_destroy(registry);
    wl_display_flush(display);
    wl_event_queue_destroy(queue);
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
