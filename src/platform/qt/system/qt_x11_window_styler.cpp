#include "platform/qt/system/qt_x11_window_styler.h"

#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <unistd.h>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_set>

#include "platform/shell.h"

namespace ostrevane {
namespace {

enum AtomIndex {
    kClientList,
    kActiveWindow,
    kWmPid,
    kWmState,
    kMaximizedVert,
    kMaximizedHorz,
    kChangeState,
    kAtomCount
};
constexpr std::array<const char*, kAtomCount> kAtomNames = {
    "_NET_CLIENT_LIST", "_NET_ACTIVE_WINDOW",           "_NET_WM_PID",
    "_NET_WM_STATE",    "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ",
    "WM_CHANGE_STATE",
};

constexpr std::uint32_t kIconicState = 3;  // ICCCM
constexpr std::uint32_t kNetWmStateAdd = 1;
constexpr std::uint32_t kSourcePager = 2;  // EWMH: a request on the user's behalf

// The session a process belongs to: field 6 of /proc/<pid>/stat. The command name (field 2) is
// in parentheses and may hold blanks and parentheses itself, so counting starts after the last
// closing one.
std::optional<pid_t> SessionOf(pid_t process) {
    std::ifstream file("/proc/" + std::to_string(process) + "/stat");
    std::string text;
    if (!std::getline(file, text)) return std::nullopt;
    const std::size_t nameEnd = text.rfind(')');
    if (nameEnd == std::string::npos) return std::nullopt;
    std::istringstream fields(text.substr(nameEnd + 1));
    std::string state;
    long parent = 0, group = 0, session = 0;
    if (!(fields >> state >> parent >> group >> session)) return std::nullopt;
    return static_cast<pid_t>(session);
}

template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPointer<Reply> Owned(Reply* reply) {
    return ReplyPointer<Reply>(reply, &std::free);
}

// The X Resource extension names the process behind a client; it answers for programs that do
// not set _NET_WM_PID (plain Xt programs among them) when they run on this machine.
xcb_extension_t resourceExtension = {"X-Resource", 0};

}  // namespace

class X11WindowStyler::Connection {
public:
    static std::unique_ptr<Connection> Open() {
        int screenNumber = 0;
        xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(connection) != 0) {
            xcb_disconnect(connection);
            return nullptr;
        }
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
        if (screens.rem == 0) {
            xcb_disconnect(connection);
            return nullptr;
        }
        return std::unique_ptr<Connection>(new Connection(connection, screens.data->root));
    }

    // The server drops requests it has not handled when a client goes away: a round trip first
    // makes sure the last ones were.
    ~Connection() {
        if (!Broken()) {
            std::free(
                xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        }
        xcb_disconnect(connection_);
    }

    bool Broken() const { return xcb_connection_has_error(connection_) != 0; }

    // The next event already read or waiting on the socket, or nullptr.
    ReplyPointer<xcb_generic_event_t> NextEvent() { return Owned(xcb_poll_for_event(connection_)); }

    bool IsClientListChange(const xcb_generic_event_t& event) const {
        if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
        const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        return change.window == root_ && change.atom == atoms_[kClientList];
    }

    // The windows the window manager manages, in the order they were first mapped.
    std::vector<xcb_window_t> ClientList() {
        return WindowProperty(root_, atoms_[kClientList], 4096);
    }

    std::uint32_t ActiveWindow() {
        const auto windows = WindowProperty(root_, atoms_[kActiveWindow], 1);
        return windows.empty() ? XCB_NONE : windows.front();
    }

    // The client windows among `windows` that were not seen before; all of them are seen now.
    // The server gives the numbers of a closed client's windows to the next client, so a window
    // seen is forgotten when it is destroyed: the report of that comes before the list's change.
    std::vector<xcb_window_t> NewWindows(const std::vector<xcb_window_t>& windows) {
        std::vector<xcb_window_t> fresh;
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        for (xcb_window_t window : windows) {
            if (seen_.count(window) != 0) continue;
            fresh.push_back(window);
            xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
        }
        seen_ = std::unordered_set<xcb_window_t>(windows.begin(), windows.end());
        return fresh;
    }
    void Forget(const xcb_generic_event_t& event) {
        if ((event.response_type & 0x7f) != XCB_DESTROY_NOTIFY) return;
        seen_.erase(reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window);
    }

    // The processes behind `windows`, one per window (0 where none is known). All questions go
    // out before the first answer is read.
    std::vector<pid_t> ProcessesOf(const std::vector<xcb_window_t>& windows) {
        std::vector<xcb_get_property_cookie_t> cookies;
        for (xcb_window_t window : windows) {
            cookies.push_back(
                xcb_get_property(connection_, 0, window, atoms_[kWmPid], XCB_ATOM_CARDINAL, 0, 1));
        }
        std::vector<pid_t> processes;
        for (const auto& cookie : cookies) {
            const auto reply = Owned(xcb_get_property_reply(connection_, cookie, nullptr));
            pid_t process = 0;
            if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4) {
                process = static_cast<pid_t>(
                    *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get())));
            }
            processes.push_back(process);
        }
        for (std::size_t i = 0; i < windows.size(); ++i) {
            if (processes[i] == 0) processes[i] = ClientProcess(windows[i]);
        }
        return processes;
    }

    // Minimized through the ICCCM request, which every window manager honours.
    void Iconify(xcb_window_t window) { SendToRoot(window, atoms_[kChangeState], {kIconicState}); }
    void Maximize(xcb_window_t window) {
        SendToRoot(window, atoms_[kWmState],
                   {kNetWmStateAdd, atoms_[kMaximizedVert], atoms_[kMaximizedHorz], kSourcePager});
    }
    void Activate(xcb_window_t window) {
        SendToRoot(window, atoms_[kActiveWindow], {kSourcePager, XCB_CURRENT_TIME});
    }
    void Flush() { xcb_flush(connection_); }
    int FileDescriptor() const { return xcb_get_file_descriptor(connection_); }

private:
    Connection(xcb_connection_t* connection, xcb_window_t root)
        : connection_(connection), root_(root) {
        std::array<xcb_intern_atom_cookie_t, kAtomCount> cookies{};
        for (int i = 0; i < kAtomCount; ++i) {
            cookies[i] = xcb_intern_atom(connection_, 0,
                                         static_cast<std::uint16_t>(std::strlen(kAtomNames[i])),
                                         kAtomNames[i]);
        }
        for (int i = 0; i < kAtomCount; ++i) {
            const auto reply = Owned(xcb_intern_atom_reply(connection_, cookies[i], nullptr));
            atoms_[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        }
        // From here on every change of the client list is reported; the windows already in it
        // are looked at once, as new ones: a program may map its window before this point.
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_prefetch_extension_data(connection_, &resourceExtension);
    }

    std::vector<xcb_window_t> WindowProperty(xcb_window_t window, xcb_atom_t property,
                                             std::uint32_t longest) {
        const auto reply = Owned(xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, window, property, XCB_ATOM_WINDOW, 0, longest),
            nullptr));
        if (!reply || reply->format != 32) return {};
        const auto* values = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
        return {values, values + xcb_get_property_value_length(reply.get()) / 4};
    }

    // The process of the client that made `window`, through the X Resource extension's
    // QueryClientIds; 0 when the extension is missing or the client is not local.
    pid_t ClientProcess(xcb_window_t window) {
        const xcb_query_extension_reply_t* extension =
            xcb_get_extension_data(connection_, &resourceExtension);
        if (extension == nullptr || extension->present == 0) return 0;
        constexpr std::uint8_t kQueryClientIds = 4;
        constexpr std::uint32_t kLocalClientPidMask = 2;
        struct {
            std::uint8_t major;  // filled in by xcb, as are the minor opcode and the length
            std::uint8_t minor;
            std::uint16_t length;
            std::uint32_t specs;
            std::uint32_t client;
            std::uint32_t mask;
        } request{0, 0, 0, 1, window, kLocalClientPidMask};
        // xcb writes the request's header into the two entries before the first one given.
        iovec parts[3] = {{}, {}, {&request, sizeof request}};
        xcb_protocol_request_t protocol{1, &resourceExtension, kQueryClientIds, 0};
        const unsigned int sequence =
            xcb_send_request(connection_, XCB_REQUEST_CHECKED, parts + 2, &protocol);
        xcb_generic_error_t* error = nullptr;
        const auto reply =
            Owned(static_cast<std::uint8_t*>(xcb_wait_for_reply(connection_, sequence, &error)));
        std::free(error);
        if (!reply) return 0;
        // After the 32-byte reply header: for each id the client and mask it answers for, the
        // value's length in bytes, then the value; the process id is one 32-bit value.
        std::uint32_t count = 0, replyWords = 0;
        std::memcpy(&replyWords, reply.get() + 4, 4);
        std::memcpy(&count, reply.get() + 8, 4);
        const std::size_t end = 32 + std::size_t{replyWords} * 4;
        std::size_t offset = 32;
        for (std::uint32_t i = 0; i < count && offset + 12 <= end; ++i) {
            std::uint32_t mask = 0, length = 0;
            std::memcpy(&mask, reply.get() + offset + 4, 4);
            std::memcpy(&length, reply.get() + offset + 8, 4);
            offset += 12;
            if (mask == kLocalClientPidMask && length == 4 && offset + 4 <= end) {
                std::uint32_t process = 0;
                std::memcpy(&process, reply.get() + offset, 4);
                return static_cast<pid_t>(process);
            }
            offset += length;
        }
        return 0;
    }

    // A client message to the root window, as the ICCCM and the EWMH ask window managers'
    // requests to be sent.
    void SendToRoot(xcb_window_t window, xcb_atom_t type, std::array<std::uint32_t, 5> data) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = type;
        std::copy(data.begin(), data.end(), message.data.data32);
        xcb_send_event(connection_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    }

    xcb_connection_t* connection_;
    xcb_window_t root_;
    std::array<xcb_atom_t, kAtomCount> atoms_{};
    std::unordered_set<xcb_window_t> seen_;
};

X11WindowStyler::X11WindowStyler(std::chrono::milliseconds watchTime) : watchTime_(watchTime) {}

X11WindowStyler::~X11WindowStyler() {
    if (timer_) Close();
}

void X11WindowStyler::Watch(pid_t session, std::int16_t windowStyle) {
    // A program is mapped normally, with the focus, by itself.
    if (windowStyle == vbNormalFocus) return;
    if (qGuiApp == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) return;
    if (!timer_) {
        notifier_ = std::make_unique<QSocketNotifier>(QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                         [this] { ReadEvents(); });
        timer_ = std::make_unique<QTimer>();
        timer_->setSingleShot(true);
        QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] {
            BeginWatches();
            EndExpiredWatches();
        });
    }
    // The X server is asked nothing here, so the caller goes on at once: the watch begins when
    // the event loop next runs. A window mapped before then is still found.
    watches_.push_back(
        {session, windowStyle, false, XCB_NONE, std::chrono::steady_clock::now() + watchTime_});
    timer_->start(0);
}

void X11WindowStyler::BeginWatches() {
    const auto beginning = [](const PendingWatch& watch) { return !watch.begun; };
    if (std::none_of(watches_.begin(), watches_.end(), beginning)) return;
    if (!connection_) {
        connection_ = Connection::Open();
        if (!connection_) {
            watches_.clear();
            return;
        }
        notifier_->setSocket(connection_->FileDescriptor());
        notifier_->setEnabled(true);
    }
    const std::uint32_t active = connection_->ActiveWindow();
    for (PendingWatch& watch : watches_) {
        if (watch.begun) continue;
        watch.begun = true;
        watch.previouslyActive = active;
    }
    // A connection just opened looks at the windows already there, as new ones.
    LookAtNewWindows();
    // The questions above may have brought events along that the socket will not report again.
    ReadEvents();
}

void X11WindowStyler::ReadEvents() {
    BeginWatches();
    bool listChanged = true;
    while (connection_ && listChanged) {
        listChanged = false;
        while (const auto event = connection_->NextEvent()) {
            connection_->Forget(*event);
            if (connection_->IsClientListChange(*event)) listChanged = true;
        }
        if (connection_->Broken()) {
            watches_.clear();
            Close();
            return;
        }
        if (listChanged) LookAtNewWindows();
    }
}

void X11WindowStyler::LookAtNewWindows() {
    if (!connection_) return;
    const std::vector<xcb_window_t> windows = connection_->NewWindows(connection_->ClientList());
    if (windows.empty()) return;
    const std::vector<pid_t> processes = connection_->ProcessesOf(windows);
    for (std::size_t i = 0; i < windows.size() && !watches_.empty(); ++i) {
        if (processes[i] <= 0) continue;
        const std::optional<pid_t> session = SessionOf(processes[i]);
        if (!session) continue;
        const auto watch =
            std::find_if(watches_.begin(), watches_.end(),
                         [&](const PendingWatch& w) { return w.session == *session; });
        if (watch == watches_.end()) continue;
        Apply(windows[i], *watch);
        watches_.erase(watch);
    }
    connection_->Flush();
    if (watches_.empty()) Close();
}

void X11WindowStyler::Apply(std::uint32_t window, const PendingWatch& watch) {
    const bool previousWindowStays =
        watch.previouslyActive != XCB_NONE && watch.previouslyActive != window;
    switch (watch.windowStyle) {
        case vbHide:
        case vbMinimizedNoFocus:
            connection_->Iconify(window);
            if (previousWindowStays) connection_->Activate(watch.previouslyActive);
            break;
        case vbMinimizedFocus:
            connection_->Iconify(window);
            break;
        case vbMaximizedFocus:
            connection_->Maximize(window);
            connection_->Activate(window);
            break;
        case vbNormalNoFocus:
            if (previousWindowStays) connection_->Activate(watch.previouslyActive);
            break;
        default:
            break;
    }
}

void X11WindowStyler::EndExpiredWatches() {
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(watches_, [&](const PendingWatch& watch) { return watch.deadline <= now; });
    if (watches_.empty()) {
        Close();
        return;
    }
    // Watches end in the order they began, all having the same time: the first one's deadline is
    // the next to come.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(watches_.front().deadline - now);
    timer_->start(std::max(left, std::chrono::milliseconds(0)));
}

// The notifier and the timer stay for the next watch, idle: nothing wakes the program.
void X11WindowStyler::Close() {
    notifier_->setEnabled(false);
    timer_->stop();
    connection_.reset();
}

}  // namespace ostrevane
