/*
 * Builds a throwaway desktop out of separate processes and drives it from the test. The
 * constructor starts a session bus, then sway, and learns the bus address and sway's two socket
 * names, which Environment() passes on to the programs started later. Requests then take three
 * paths: sway's IPC socket for the window tree and commands, a short-lived Wayland connection for
 * activation tokens, and command-line tools for keys and pictures. The destructor takes the
 * desktop down in the opposite direction, clients before sway and sway before the bus.
 */
#include "e2e/wayland_session.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wayland-client.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <csignal>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "e2e/e2e_session.h"
#include "e2e/spawn.h"

namespace ostrevane::e2e {
namespace fs = std::filesystem;

namespace {

// A socket may take fewer bytes than offered, so the rest is offered again until nothing is left.
// An error or a count of 0 gives false, possibly with part of the bytes already sent.
bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0) return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

// Stream reads can return part of a message, so this goes on until `size` bytes are there. False
// when the peer closes early or a read fails; `into` may then be partly filled.
bool ReadAll(int fd, char* into, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = read(fd, into + done, size - done);
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// The compositor's activation protocol as a launcher uses it: a token asked for and committed,
// and the compositor's answer.
extern const wl_interface kTokenInterface;
const wl_interface* kNoTypes[] = {nullptr, nullptr};
const wl_interface* kNewToken[] = {&kTokenInterface};
// libwayland wants one type entry per argument, null for those that are not typed objects. "so" is
// a string and a surface, hence the leading null; set_surface takes only the surface and so starts
// at the second entry.
const wl_interface* kSurfaceTypes[] = {nullptr, &wl_surface_interface};
const wl_interface* kSeatTypes[] = {nullptr, &wl_seat_interface};
// A request's place in its table is its opcode on the wire, so the order here and in
// kTokenRequests must match the protocol and the constants below: commit is the fourth token
// request, so kCommit is 3.
const wl_message kActivationRequests[] = {
    {"destroy", "", kNoTypes},
    {"get_activation_token", "n", kNewToken},
    {"activate", "so", kSurfaceTypes},
};
const wl_interface kActivationInterface = {"xdg_activation_v1", 1, 3,
                                           kActivationRequests, 0, nullptr};
const wl_message kTokenRequests[] = {
    {"set_serial", "uo", kSeatTypes},
    {"set_app_id", "s", kNoTypes},
    {"set_surface", "o", kSurfaceTypes + 1},
    {"commit", "", kNoTypes},
    {"destroy", "", kNoTypes},
};
const wl_message kTokenEvents[] = {{"done", "s", kNoTypes}};
const wl_interface kTokenInterface = {
    "xdg_activation_token_v1", 1, 5, kTokenRequests, 1, kTokenEvents};
constexpr std::uint32_t kGetActivationToken = 1, kCommit = 3, kDestroyToken = 4, kDestroy = 0;

// libwayland treats a listener as an array of function pointers indexed by event opcode. The token
// has one event, done, so one pointer is the whole array.
struct TokenListener {
    void (*done)(void* data, wl_proxy* token, const char* text);
};
// The text belongs to the event being dispatched, so it is copied into the caller's string before
// the callback returns.
constexpr TokenListener kTokenListener = {
    [](void* data, wl_proxy*, const char* text) { *static_cast<std::string*>(data) = text; }};

// Keeps the registry's number for the activation global. The caller starts it at 0, which
// therefore still means "not announced" after the roundtrip.
void Global(void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t) {
    if (std::strcmp(interface, kActivationInterface.name) == 0) {
        *static_cast<std::uint32_t*>(data) = name;
    }
}
constexpr wl_registry_listener kRegistryListener = {Global,
                                                    [](void*, wl_registry*, std::uint32_t) {}};

// Walks the tree depth first. Outputs, workspaces and plain containers lack an app_id or a pid and
// are only passed through; a missing child list reads as an empty array, which ends the recursion
// at the leaves.
void CollectWindows(const QJsonObject& node, std::vector<SwayWindow>& into) {
    if (node.contains("app_id") && node.value("pid").toInt() > 0) {
        const QJsonObject rect = node.value("rect").toObject();
        into.push_back({node.value("name").toString().toStdString(),
                        node.value("app_id").toString().toStdString(), rect.value("x").toInt(),
                        rect.value("y").toInt(), rect.value("width").toInt(),
                        rect.value("height").toInt(), node.value("focused").toBool(),
                        node.value("urgent").toBool()});
    }
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue child : node.value(children).toArray()) {
            CollectWindows(child.toObject(), into);
        }
    }
}

}  // namespace

WaylandSession::WaylandSession(std::string name, fs::path artefactFolder)
    : name_(std::move(name)), artefacts_(std::move(artefactFolder)) {
    fs::create_directories(artefacts_);
    std::string pattern = (fs::temp_directory_path() / "ostrevane-wl-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    root_ = pattern;
    for (const char* folder :
         {"home/.config/sway", "home/.config/waybar", "home/.local/share", "app", "runtime"}) {
        fs::create_directories(root_ / folder);
    }
    // XDG_RUNTIME_DIR has to be accessible to its owner alone, whatever the umask gave the folder
    // when it was created.
    fs::permissions(root_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    // No borders or title bars: a window's rectangle in the tree is its picture on the output.
    std::ofstream(root_ / "home/.config/sway/config")
        << "output HEADLESS-1 resolution 1024x768 position 0,0\n"
        << "xwayland disable\n"
        << "default_border none\n"
        << "default_floating_border none\n";
    std::ofstream(root_ / "home/.config/waybar/config")
        << R"({ "layer": "top", "position": "top", "height": 30, "modules-left": [],)"
        << R"( "modules-center": [], "modules-right": ["tray"],)"
        << R"( "tray": { "icon-size": 21, "spacing": 10 } })";
    std::ofstream(root_ / "home/.config/waybar/style.css")
        << "window#waybar { background: #303030; }\n";

    // The daemon picks its own socket name under root_ and reports the address through this pipe.
    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::runtime_error("no pipe");
    bus_ = Spawn(
        {"dbus-daemon", "--session", "--nofork", "--nopidfile",
         "--address=unix:dir=" + root_.string(), "--print-address=" + std::to_string(pipeFds[1])},
        {}, artefacts_ / (name_ + "-dbus.log"), pipeFds[1]);
    // While this process holds a write end, the pipe can never report end of file, even if the
    // daemon dies without printing an address.
    close(pipeFds[1]);
    const auto address = ReadLine(pipeFds[0], 20s);
    close(pipeFds[0]);
    if (!address || address->empty()) throw std::runtime_error("dbus-daemon gave no address");
    busAddress_ = *address;

    // sway's sockets do not exist yet, so this environment has neither WAYLAND_DISPLAY nor
    // SWAYSOCK. The two WLR variables go to sway alone.
    auto environment = Environment();
    environment["WLR_BACKENDS"] = "headless";
    environment["WLR_LIBINPUT_NO_DEVICES"] = "1";
    sway_ = Spawn({"sway", "-c", (root_ / "home/.config/sway/config").string()}, environment,
                  artefacts_ / (name_ + "-sway.log"));
    // Both sockets must appear before clients can be started, and their names are sway's choice,
    // so the folder is polled. With wayland-1 and wayland-1.lock present, the first is taken and
    // the lock file passed over.
    const bool started = WaitUntil(
        [&] {
            for (const auto& entry : fs::directory_iterator(root_ / "runtime")) {
                const std::string file = entry.path().filename().string();
                if (file.starts_with("sway-ipc.")) swaySocket_ = entry.path();
                if (file.starts_with("wayland-") && !file.ends_with(".lock")) {
                    waylandDisplay_ = file;
                }
            }
            return !swaySocket_.empty() && !waylandDisplay_.empty();
        },
        20s);
    // A constructor that throws gets no destructor call, so both processes have to be stopped
    // here.
    if (!started) {
        Stop(sway_);
        Stop(bus_);
        throw std::runtime_error("sway did not start; see " + name_ + "-sway.log");
    }
}

// Grabs are finished first because they need a running compositor. The folder goes last, since the
// processes keep their sockets and files in it; errors are ignored because a destructor must not
// throw.
WaylandSession::~WaylandSession() {
    WaitForGrabs();
    program_.Stop();
    Stop(host_);
    Stop(other_);
    Stop(sway_);
    Stop(bus_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

std::map<std::string, std::string> WaylandSession::Environment() const {
    std::map<std::string, std::string> environment = {
        {"HOME", (root_ / "home").string()},
        {"XDG_CONFIG_HOME", (root_ / "home/.config").string()},
        {"XDG_DATA_HOME", (root_ / "home/.local/share").string()},
        {"XDG_RUNTIME_DIR", (root_ / "runtime").string()},
        {"DBUS_SESSION_BUS_ADDRESS", busAddress_},
        // Otherwise the toolkits start accessibility daemons that outlive the session.
        {"NO_AT_BRIDGE", "1"},
        {"QT_QPA_PLATFORM", "wayland"},
        {"DISPLAY", ""}};
    if (!waylandDisplay_.empty()) environment["WAYLAND_DISPLAY"] = waylandDisplay_;
    if (!swaySocket_.empty()) environment["SWAYSOCK"] = swaySocket_.string();
    return environment;
}

// Blocks for up to 20 seconds. The tools share one log file per session.
int WaylandSession::RunTool(const std::vector<std::string>& command) const {
    pid_t pid = Spawn(command, Environment(), artefacts_ / (name_ + "-tools.log"));
    return WaitForExit(pid, 20s);
}

void WaylandSession::StartHost() {
    if (host_ > 0) return;
    host_ = Spawn({"waybar"}, Environment(), artefacts_ / (name_ + "-waybar.log"));
}

void WaylandSession::StopHost() { Stop(host_); }

void WaylandSession::StartOtherWindow() {
    if (other_ > 0) return;
    other_ = Spawn({"weston-flower"}, Environment(), artefacts_ / (name_ + "-other.log"));
}

void WaylandSession::StartProgram(const fs::path& executable,
                                  const std::map<std::string, std::string>& environment) {
    const fs::path copy = CopyProgram(executable, AppFolder());
    auto merged = Environment();
    // Assignment lets the caller's value replace the session's for the same key; insert would keep
    // the session's.
    for (const auto& [key, value] : environment) merged[key] = value;
    programCopy_ = copy;
    program_.Start({copy.string()}, merged, artefacts_ / (name_ + "-program.log"));
}

// Needs an earlier StartProgram, which sets programCopy_. Extra variables given to that start are
// not remembered, so pass them again if this start needs them too.
int WaylandSession::StartAgain(const std::vector<std::string>& arguments,
                               std::chrono::milliseconds timeout,
                               const std::map<std::string, std::string>& environment) const {
    std::vector<std::string> command = {programCopy_.string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    auto merged = Environment();
    for (const auto& [key, value] : environment) merged[key] = value;
    pid_t pid = Spawn(command, merged, artefacts_ / (name_ + "-second-start.log"));
    return WaitForExit(pid, timeout);
}

// One request over sway's IPC socket: the magic "i3-ipc", the payload's length and the message
// type in native byte order, then the payload; the reply has the same shape.
std::string WaylandSession::SwayRequest(int type, const std::string& payload) const {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {};
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The structure is zeroed and the last byte is left alone, so the path stays terminated.
    std::strncpy(address.sun_path, swaySocket_.c_str(), sizeof address.sun_path - 1);
    std::string reply;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        const std::uint32_t header[2] = {static_cast<std::uint32_t>(payload.size()),
                                         static_cast<std::uint32_t>(type)};
        std::string message = "i3-ipc";
        message.append(reinterpret_cast<const char*>(header), sizeof header);
        message += payload;
        // Six bytes of magic, four of length and four of type make 14. The length therefore sits
        // at offset 6, which is not aligned for a 32-bit read, hence the memcpy.
        char replyHeader[14];
        std::uint32_t length = 0;
        if (WriteAll(fd, message) && ReadAll(fd, replyHeader, sizeof replyHeader)) {
            std::memcpy(&length, replyHeader + 6, sizeof length);
            reply.resize(length);
            // A payload cut short is dropped, so callers see either a whole reply or an empty
            // string.
            if (!ReadAll(fd, reply.data(), length)) reply.clear();
        }
    }
    close(fd);
    return reply;
}

// sway answers with one result per command in the string, and a single success is enough for true.
// An empty reply, as after a failed connection, gives false.
bool WaylandSession::SwayCommand(const std::string& command) const {
    constexpr int kRunCommand = 0;
    return SwayRequest(kRunCommand, command).find("\"success\": true") != std::string::npos;
}

std::string WaylandSession::ActivationToken() const {
    // An absolute path makes libwayland ignore the test process's own XDG_RUNTIME_DIR, which is
    // not the session's.
    wl_display* display = wl_display_connect((root_ / "runtime" / waylandDisplay_).c_str());
    if (display == nullptr) return {};
    wl_registry* registry = wl_display_get_registry(display);
    std::uint32_t name = 0;
    wl_registry_add_listener(registry, &kRegistryListener, &name);
    std::string token;
    // The first roundtrip brings the list of globals. The second, after the commit, brings the
    // done event, so the listener has to be in place before it.
    if (wl_display_roundtrip(display) >= 0 && name != 0) {
        auto* activation =
            static_cast<wl_proxy*>(wl_registry_bind(registry, name, &kActivationInterface, 1));
        wl_proxy* request = wl_proxy_marshal_flags(activation, kGetActivationToken,
                                                   &kTokenInterface, 1, 0, nullptr);
        wl_proxy_add_listener(
            request, reinterpret_cast<void (**)(void)>(const_cast<TokenListener*>(&kTokenListener)),
            &token);
        wl_proxy_marshal_flags(request, kCommit, nullptr, 1, 0);
        wl_display_roundtrip(display);
        // The flag frees the local proxy together with sending the destroy request; neither proxy
        // may be used afterwards.
        wl_proxy_marshal_flags(request, kDestroyToken, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
        wl_proxy_marshal_flags(activation, kDestroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
    }
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return token;
}

// A failed request yields an empty string, which parses to an empty object and so to no windows.
std::vector<SwayWindow> WaylandSession::Windows() const {
    constexpr int kGetTree = 4;
    const std::string tree = SwayRequest(kGetTree, "");
    std::vector<SwayWindow> windows;
    CollectWindows(QJsonDocument::fromJson(QByteArray::fromStdString(tree)).object(), windows);
    return windows;
}

// The title must match exactly, while a width of 0 accepts any. If several windows match in one
// look at the tree, the last in tree order is kept.
std::optional<SwayWindow> WaylandSession::WaitForWindow(const std::string& name, int width,
                                                        std::chrono::milliseconds timeout) const {
    std::optional<SwayWindow> found;
    WaitUntil(
        [&] {
            for (const SwayWindow& window : Windows()) {
                if (window.name == name && (width == 0 || window.width == width)) found = window;
            }
            return found.has_value();
        },
        timeout);
    return found;
}

// {"Down", "Return"} becomes: wtype -s 200 -k Down -k Return. A single call keeps the keys on one
// virtual keyboard, so the pause is needed once.
void WaylandSession::Keys(const std::vector<std::string>& keys) const {
    // Without a pause first, the compositor may drop the first key of a new virtual keyboard.
    std::vector<std::string> command = {"wtype", "-s", "200"};
    for (const std::string& key : keys) {
        command.push_back("-k");
        command.push_back(key);
    }
    RunTool(command);
}

fs::path WaylandSession::Screenshot(const std::string& label) const {
    const fs::path file = artefacts_ / (name_ + "-" + label + ".png");
    RunTool({"grim", file.string()});
    return file;
}

// grim takes the area as "x,y WxH": a window of 300 by 200 at 10,20 gives "10,20 300x200". The
// process id is kept so that the grab can be reaped later.
void WaylandSession::StartGrab(const SwayWindow& area, const fs::path& file) {
    const std::string geometry = std::to_string(area.x) + "," + std::to_string(area.y) + " " +
                                 std::to_string(area.width) + "x" + std::to_string(area.height);
    grabs_.push_back(Spawn({"grim", "-t", "ppm", "-g", geometry, file.string()}, Environment(),
                           artefacts_ / (name_ + "-tools.log")));
}

// waitpid with WNOHANG returns the id once a grab has ended and 0 while it runs. An ended grab is
// reaped by this call and must leave the list, as its id may be reused.
std::size_t WaylandSession::GrabsInFlight() {
    std::erase_if(grabs_, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == pid; });
    return grabs_.size();
}

// Grabs still running after 20 seconds are stopped, so a file may be incomplete when this returns.
void WaylandSession::WaitForGrabs() {
    WaitUntil([&] { return GrabsInFlight() == 0; }, 20s);
    for (pid_t& pid : grabs_) Stop(pid);
    grabs_.clear();
}

}  // namespace ostrevane::e2e
