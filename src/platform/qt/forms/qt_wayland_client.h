#pragma once

#include <dlfcn.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstring>

namespace ostrevane {

// The entry points of libwayland-client that the Qt layer calls itself, looked up in the library
// when first needed instead of linked: the program links no Wayland library, so an X11 session
// never maps libwayland-client and the libffi it brings. On Wayland Qt's platform plugin has
// loaded the library already, and opening it only hands back that copy.
//
// Only the core entry points are used: the protocol header's inline helpers (the registry's
// calls below) would reference the library's symbols at link time.
struct WaylandClient {
    decltype(&wl_display_connect) displayConnect;
    decltype(&wl_display_disconnect) displayDisconnect;
    decltype(&wl_display_roundtrip) displayRoundtrip;
    decltype(&wl_display_roundtrip_queue) displayRoundtripQueue;
    decltype(&wl_display_flush) displayFlush;
    decltype(&wl_display_create_queue) displayCreateQueue;
    decltype(&wl_event_queue_destroy) eventQueueDestroy;
    decltype(&wl_proxy_create_wrapper) proxyCreateWrapper;
    decltype(&wl_proxy_wrapper_destroy) proxyWrapperDestroy;
    decltype(&wl_proxy_set_queue) proxySetQueue;
    decltype(&wl_proxy_marshal_flags) proxyMarshalFlags;
    decltype(&wl_proxy_add_listener) proxyAddListener;
    decltype(&wl_proxy_get_version) proxyGetVersion;
    decltype(&wl_proxy_destroy) proxyDestroy;
    const wl_interface* registryInterface;
    const wl_interface* surfaceInterface;

    // wl_display.get_registry, as wl_display_get_registry sends it.
    wl_registry* GetRegistry(wl_display* display) const {
        auto* proxy = reinterpret_cast<wl_proxy*>(display);
        return reinterpret_cast<wl_registry*>(proxyMarshalFlags(
            proxy, WL_DISPLAY_GET_REGISTRY, registryInterface, proxyGetVersion(proxy), 0, nullptr));
    }
    int AddListener(wl_registry* registry, const wl_registry_listener* listener, void* data) const {
        return proxyAddListener(
            reinterpret_cast<wl_proxy*>(registry),
            reinterpret_cast<void (**)(void)>(const_cast<wl_registry_listener*>(listener)), data);
    }
    // wl_registry.bind, as wl_registry_bind sends it.
    wl_proxy* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface,
                   std::uint32_t version) const {
        return proxyMarshalFlags(reinterpret_cast<wl_proxy*>(registry), WL_REGISTRY_BIND, interface,
                                 version, 0, name, interface->name, version, nullptr);
    }
    void Destroy(wl_registry* registry) const {
        proxyDestroy(reinterpret_cast<wl_proxy*>(registry));
    }

    // The global of `interface` among those `registry` announces, read in one round trip on
    // `queue` (the display's default queue when null): its name, 0 when there is none. The
    // registry listens to this call only: destroy it before its queue is dispatched again.
    struct Global {
        bool answered = false;  // the round trip came back
        std::uint32_t name = 0;
    };
    Global FindGlobal(wl_display* display, wl_event_queue* queue, wl_registry* registry,
                      const char* interface) const {
        struct Search {
            const char* wanted;
            std::uint32_t name;
        } search{interface, 0};
        static constexpr wl_registry_listener kListener = {
            [](void* data, wl_registry*, std::uint32_t name, const char* announced, std::uint32_t) {
                auto* found = static_cast<Search*>(data);
                if (std::strcmp(announced, found->wanted) == 0) found->name = name;
            },
            [](void*, wl_registry*, std::uint32_t) {}};
        AddListener(registry, &kListener, &search);
        const int sent =
            queue != nullptr ? displayRoundtripQueue(display, queue) : displayRoundtrip(display);
        return {sent >= 0, search.name};
    }
};

namespace wayland_client_detail {

template <typename Pointer>
bool Find(void* library, const char* name, Pointer& pointer) {
    pointer = reinterpret_cast<Pointer>(dlsym(library, name));
    return pointer != nullptr;
}

inline const WaylandClient* Open() {
    // Kept open for the life of the process, like Qt's own copy.
    void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    static WaylandClient client{};
    const bool found = Find(library, "wl_display_connect", client.displayConnect) &&
                       Find(library, "wl_display_disconnect", client.displayDisconnect) &&
                       Find(library, "wl_display_roundtrip", client.displayRoundtrip) &&
                       Find(library, "wl_display_roundtrip_queue", client.displayRoundtripQueue) &&
                       Find(library, "wl_display_flush", client.displayFlush) &&
                       Find(library, "wl_display_create_queue", client.displayCreateQueue) &&
                       Find(library, "wl_event_queue_destroy", client.eventQueueDestroy) &&
                       Find(library, "wl_proxy_create_wrapper", client.proxyCreateWrapper) &&
                       Find(library, "wl_proxy_wrapper_destroy", client.proxyWrapperDestroy) &&
                       Find(library, "wl_proxy_set_queue", client.proxySetQueue) &&
                       Find(library, "wl_proxy_marshal_flags", client.proxyMarshalFlags) &&
                       Find(library, "wl_proxy_add_listener", client.proxyAddListener) &&
                       Find(library, "wl_proxy_get_version", client.proxyGetVersion) &&
                       Find(library, "wl_proxy_destroy", client.proxyDestroy) &&
                       Find(library, "wl_registry_interface", client.registryInterface) &&
                       Find(library, "wl_surface_interface", client.surfaceInterface);
    return found ? &client : nullptr;
}

}  // namespace wayland_client_detail

// The library's entry points, opened on the first call; null when it cannot be opened or lacks
// one of them (a library older than wl_proxy_marshal_flags, 1.20). Call it only on Wayland.
inline const WaylandClient* OpenWaylandClient() {
    static const WaylandClient* const client = wayland_client_detail::Open();
    return client;
}

}  // namespace ostrevane
