// A small X program for the window-style tests. It maps a top-level window titled with its first
// argument and then waits until it is killed or the X server goes away.
//   --fork           a child process maps the window; the process started exits at once
//   --map-after MS   waits before mapping
//   --second-after MS  maps a second window, titled "<title> 2", that long after the first
//   --no-pid         does not set _NET_WM_PID, as plain Xt programs do not
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

void MapWindow(xcb_connection_t* connection, const xcb_screen_t& screen, const std::string& title,
               bool setPid) {
    const xcb_window_t window = xcb_generate_id(connection);
    const std::uint32_t values[] = {screen.white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen.root, 0, 0, 240, 160, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen.root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, title.size(), title.c_str());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, Atom(connection, "_NET_WM_NAME"),
                        Atom(connection, "UTF8_STRING"), 8, title.size(), title.c_str());
    const char wmClass[] = "x_test_window\0XTestWindow";
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS,
                        XCB_ATOM_STRING, 8, sizeof wmClass, wmClass);
    if (setPid) {
        const std::uint32_t pid = static_cast<std::uint32_t>(getpid());
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window,
                            Atom(connection, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    }
    xcb_map_window(connection, window);
    xcb_flush(connection);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string title = argv[1];
    bool fork = false, setPid = true;
    long mapAfter = 0, secondAfter = -1;
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--fork") {
            fork = true;
        } else if (option == "--no-pid") {
            setPid = false;
        } else if (option == "--map-after" && i + 1 < argc) {
            mapAfter = std::atol(argv[++i]);
        } else if (option == "--second-after" && i + 1 < argc) {
            secondAfter = std::atol(argv[++i]);
        } else {
            return 2;
        }
    }
    if (fork) {
        const pid_t child = ::fork();
        if (child < 0) return 1;
        if (child > 0) return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(mapAfter));
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) return 1;
    const xcb_screen_t& screen = *xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    MapWindow(connection, screen, title, setPid);
    if (secondAfter >= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(secondAfter));
        MapWindow(connection, screen, title + " 2", setPid);
    }
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) std::free(event);
    xcb_disconnect(connection);
    return 0;
}
