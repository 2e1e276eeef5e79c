/*
 * Gives an end-to-end test a throwaway desktop: a temporary folder tree, an Xvfb server and, on
 * request, a session bus, a tray, a window manager and further programs. The long-running
 * processes are spawned with the variables built by Environment() and logged to the artefact
 * folder. Short-lived tools (xwininfo, xprop, xdotool, import) go through Run(), whose text output
 * is parsed into window ids, positions and properties. Since X clients react in their own time,
 * WaitUntil() polls these queries. Order matters: a process gets its environment when it starts,
 * so a bus has to be started before the programs that are to use it.
 */
#include "e2e/e2e_session.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "e2e/spawn.h"

namespace ostrevane::e2e {
namespace fs = std::filesystem;

// The condition is tested before the clock, so it runs at least once even with a zero timeout, and
// once more after the last sleep. The call can overrun the timeout by that sleep and by the time
// the condition itself takes.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(50ms);
    }
}

std::optional<std::string> WaitForLine(const fs::path& file, std::chrono::milliseconds timeout) {
    std::string line;
    const bool whole = WaitUntil(
        [&] {
            // The file is opened afresh on every poll, so one that does not exist yet just fails
            // this round.
            std::ifstream in(file);
            // getline also succeeds on a last line without a newline, but then sets eof. "80"
            // without its newline is therefore refused as half-written, while "80\n" is accepted.
            return static_cast<bool>(std::getline(in, line)) && !in.eof();
        },
        timeout);
    // After a timeout `line` may still hold such a half-written piece, so it must not be returned.
    if (!whole) return std::nullopt;
    return line;
}

E2eSession::E2eSession(std::string name, fs::path artefactFolder)
    : name_(std::move(name)), artefacts_(std::move(artefactFolder)) {
    fs::create_directories(artefacts_);
    std::string pattern = (fs::temp_directory_path() / "ostrevane-e2e-XXXXXX").string();
    // mkdtemp replaces the X's inside `pattern` itself, which is why the string is read again
    // afterwards for the real folder name.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    root_ = pattern;
    fs::create_directories(ConfigHome());
    fs::create_directories(DataHome());
    fs::create_directories(AppFolder());
    fs::create_directories(root_ / "runtime");
    // XDG_RUNTIME_DIR is expected to be accessible to its owner alone, whatever the umask made of
    // the new folder.
    fs::permissions(root_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);

    // The server picks a free display itself and writes its number to the pipe.
    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::runtime_error("no pipe");
    xvfb_ = Spawn({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", "1024x768x24",
                   "-nolisten", "tcp", "-noreset"},
                  {}, artefacts_ / (name_ + "-xvfb.log"), pipeFds[1]);
    // The parent's copy of the write end must go before the read: while it is open, the pipe
    // cannot reach its end if the server dies without writing.
    close(pipeFds[1]);
    const auto number = ReadLine(pipeFds[0], 20s);
    close(pipeFds[0]);
    if (!number || number->empty()) {
        // A constructor that throws gets no destructor call, so the server has to be stopped here.
        Stop(xvfb_);
        throw std::runtime_error("Xvfb did not report a display");
    }
    // A reported "3" becomes the display name ":3".
    display_ = ":" + *number;
}

// Stops the program first, while its display, tray and bus still exist, and the X server last,
// because the others are its clients. The folder goes after the processes that use it.
E2eSession::~E2eSession() {
    program_.Stop();
    for (pid_t& other : others_) Stop(other);
    Stop(tray_);
    Stop(windowManager_);
    Stop(bus_);
    Stop(xvfb_);
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(root_, ignored);
}

std::map<std::string, std::string> E2eSession::Environment() const {
    return {{"DISPLAY", display_},
            {"HOME", Home().string()},
            {"XDG_CONFIG_HOME", ConfigHome().string()},
            {"XDG_DATA_HOME", DataHome().string()},
            {"XDG_RUNTIME_DIR", (root_ / "runtime").string()},
            {"QT_QPA_PLATFORM", "xcb"},
            // Without a bus of the session's own, a StatusNotifierItem host is never found, and
            // nothing starts one.
            {"DBUS_SESSION_BUS_ADDRESS",
             busAddress_.empty() ? "unix:path=" + (root_ / "no-bus").string() : busAddress_}};
}

std::string E2eSession::StartSessionBus() {
    if (bus_ > 0) return busAddress_;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::runtime_error("no pipe");
    // The daemon, and what it starts on demand, live in the session's own folders and display.
    // The accessibility bus puts its socket in XDG_RUNTIME_DIR (or the home's cache): sessions
    // that shared one would reach each other's bus, or none once the other's had ended.
    auto environment = Environment();
    // busAddress_ is still empty here, so Environment() holds the placeholder address, which must
    // not reach the daemon or the services it starts.
    environment.erase("DBUS_SESSION_BUS_ADDRESS");
    // "unix:dir=" names just a folder and leaves the socket's name to the daemon, so the usable
    // address has to be read back from the pipe.
    bus_ = Spawn(
        {"dbus-daemon", "--session", "--nofork", "--nopidfile",
         "--address=unix:dir=" + root_.string(), "--print-address=" + std::to_string(pipeFds[1])},
        environment, artefacts_ / (name_ + "-dbus.log"), pipeFds[1]);
    close(pipeFds[1]);
    const auto address = ReadLine(pipeFds[0], 20s);
    close(pipeFds[0]);
    if (!address || address->empty()) throw std::runtime_error("dbus-daemon gave no address");
    busAddress_ = *address;
    return busAddress_;
}

void E2eSession::StartTray() {
    if (tray_ > 0) return;
    tray_ = Spawn(
        {"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "160",
         "--height", "24", "--transparent", "false", "--tint", "0x808080", "--SetDockType", "true"},
        Environment(), artefacts_ / (name_ + "-trayer.log"));
    // Gives up quietly after the default ten seconds; whether a panel came up is learnt from
    // TrayPanel().
    WaitUntil([&] { return TrayPanel().has_value(); });
}

void E2eSession::StopTray() { Stop(tray_); }

void E2eSession::StartWindowManager(WindowManager kind) {
    // With a window manager already running, the call returns at once and `kind` has no effect.
    if (windowManager_ > 0) return;
    if (kind == WindowManager::Xfwm4) {
        // Must come before Environment() is called below, or xfwm4 would be given the placeholder
        // address instead of the bus.
        StartSessionBus();
        windowManager_ = Spawn({"xfwm4", "--sm-client-disable"}, Environment(),
                               artefacts_ / (name_ + "-xfwm4.log"));
    } else {
        windowManager_ = Spawn({"openbox"}, Environment(), artefacts_ / (name_ + "-openbox.log"));
    }
    const bool announced =
        WaitUntil([&] { return !Property("-root", "_NET_SUPPORTING_WM_CHECK").empty(); }, 20s);
    if (!announced) throw std::runtime_error("the window manager did not start");
    // xfwm4 announces itself before it has finished starting, and dies (BadGC) when it frames a
    // window in that time; no property tells when it is done.
    if (kind == WindowManager::Xfwm4) std::this_thread::sleep_for(2s);
}

// Does not wait for the program's window; a caller that needs it follows up with WaitForWindow().
void E2eSession::StartOtherProgram(const std::vector<std::string>& command) {
    others_.push_back(Spawn(command, Environment(), artefacts_ / (name_ + "-other.log")));
}

std::vector<std::string> E2eSession::ClientWindows(const std::string& title) const {
    std::vector<std::string> windows;
    // xdotool matches the name as a regular expression anywhere in a title. The anchors make it
    // the whole title, so a search for "Ostrevane" leaves out "About Ostrevane".
    std::istringstream found(Run({"xdotool", "search", "--name", "^" + title + "$"}));
    for (std::string id; std::getline(found, id);) {
        if (!id.empty()) windows.push_back(id);
    }
    return windows;
}

namespace {
// The first window id in xprop's "NAME(WINDOW): window id # 0x..." line, as xwininfo writes it.
std::string WindowIdIn(const std::string& line) {
    static const std::regex id(R"re(# (0x[0-9a-f]+))re");
    std::smatch match;
    if (!std::regex_search(line, match, id)) return {};
    // An id of 0x0 is X's way of saying "no window", so it becomes the same empty string as a line
    // without an id.
    return match[1] == "0x0" ? std::string() : std::string(match[1]);
}
}  // namespace

std::string E2eSession::Property(const std::string& window, const std::string& property) const {
    std::vector<std::string> command = {"xprop"};
    if (window == "-root" || window.empty()) {
        command.push_back("-root");
    } else {
        command.insert(command.end(), {"-id", window});
    }
    command.push_back(property);
    const std::string line = Run(command);
    // xprop prints "NAME:  not found." for a property the window does not have, and nothing on
    // its standard output for a window that is gone.
    return line.find("not found") != std::string::npos ? std::string() : line;
}

std::string E2eSession::ActiveWindow() const {
    return WindowIdIn(Property("-root", "_NET_ACTIVE_WINDOW"));
}

std::string E2eSession::TransientFor(const std::string& window) const {
    return WindowIdIn(Property(window, "WM_TRANSIENT_FOR"));
}

std::optional<WindowInfo> E2eSession::TrayPanel() const {
    const auto panels = Windows("panel");
    if (panels.empty()) return std::nullopt;
    return panels.front();
}

// Tells the icon from the program's other windows of the same name by position alone: it must lie
// wholly within the panel. On the 1024-pixel screen a 160-pixel panel at the right edge starts at
// x = 864, so a 24-pixel icon at x = 880 ends at 904 and counts. Without a panel there is no icon
// either.
std::optional<WindowInfo> E2eSession::TrayIcon(const std::string& name) const {
    const auto panel = TrayPanel();
    if (!panel) return std::nullopt;
    for (const WindowInfo& window : Windows(name)) {
        if (window.Inside(*panel)) return window;
    }
    return std::nullopt;
}

fs::path CopyProgram(const fs::path& executable, const fs::path& folder) {
    const fs::path copy = folder / executable.filename();
    // Throws if the file cannot be copied, as does the copy below, so "ostrevane-gui" must lie
    // beside the executable.
    fs::copy_file(executable, copy, fs::copy_options::overwrite_existing);
    const fs::path gui = executable.parent_path() / "ostrevane-gui";
    fs::copy_file(gui, folder / gui.filename(), fs::copy_options::overwrite_existing);
    return copy;
}

void E2eSession::StartProgram(const fs::path& executable,
                              const std::map<std::string, std::string>& environment,
                              const std::vector<std::string>& arguments) {
    StartProgramInPlace(CopyProgram(executable, AppFolder()), environment, arguments);
}

void E2eSession::StartProgramInPlace(const fs::path& executable,
                                     const std::map<std::string, std::string>& environment,
                                     const std::vector<std::string>& arguments) {
    // StartAgain() runs this path, so it is remembered for a program started in place as well.
    programCopy_ = executable;
    auto merged = Environment();
    // The caller's values replace the session's own where the keys agree. They apply to this start
    // alone; StartAgain() uses the plain session environment.
    for (const auto& [key, value] : environment) merged[key] = value;
    std::vector<std::string> command = {executable.string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const fs::path log = artefacts_ / (name_ + "-program.log");
    std::error_code absent;
    // Measured before the start, since the log keeps earlier runs: if they left 1200 bytes,
    // ProgramOutput() begins reading at byte 1200.
    programLogStart_ = fs::exists(log) ? fs::file_size(log, absent) : 0;
    program_.Start(command, merged, log);
}

std::string E2eSession::ProgramOutput() const {
    // Can be called while the program runs and returns what has been written so far. Binary mode
    // keeps the offset a plain byte count.
    std::ifstream in(artefacts_ / (name_ + "-program.log"), std::ios::binary);
    in.seekg(static_cast<std::streamoff>(programLogStart_));
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Needs an earlier StartProgram() or StartProgramInPlace(), which sets the path used here.
E2eSession::SecondStart E2eSession::StartAgain(const std::vector<std::string>& arguments,
                                               std::chrono::milliseconds timeout) {
    std::vector<std::string> command = {programCopy_.string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const fs::path log = artefacts_ / (name_ + "-again.log");
    // Removed first so that the output read below comes from this start alone.
    fs::remove(log);
    SecondStart result;
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = Spawn(command, Environment(), log);
    result.status = WaitForExit(pid, timeout);
    result.took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    std::ifstream in(log);
    result.output.assign(std::istreambuf_iterator<char>(in), {});
    return result;
}

// Forks and executes the tool, collects its standard output through a pipe and returns once the
// tool has ended. Of the environment just DISPLAY is replaced; the rest is the test process's own.
// The exit status is dropped, so a tool that cannot be run looks like one that printed nothing.
std::string E2eSession::Run(const std::vector<std::string>& command) const {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    std::vector<std::string> arguments = command;
    std::vector<char*> argv = ExecArray(arguments);
    const std::string display = display_;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        setenv("DISPLAY", display.c_str(), 1);
        execvp(argv[0], argv.data());
        // _exit leaves out the exit handlers and stream buffers the child inherited from the test
        // process, which would otherwise run or be written twice.
        _exit(127);
    }
    // With this copy open, the read loop would wait for an end of file that cannot come. If fork
    // failed, closing it makes the loop end at once with empty output.
    close(pipeFds[1]);
    std::string output;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0) output.append(buffer, got);
    close(pipeFds[0]);
    // Reaped after the pipe is drained: waiting first would deadlock with a tool blocked on a full
    // pipe.
    if (pid > 0) waitpid(pid, nullptr, 0);
    return output;
}

std::vector<WindowInfo> E2eSession::Windows(const std::string& name) const {
    // A line such as `0x1e00003 "Ostrevane": (...) 24x24+0+0 +880+0` yields the id, the name, size
    // 24 by 24 and position 880, 0. The first offset pair is relative to the parent and is
    // skipped; the last is the place on the screen. A negative coordinate appears as "+-5", hence
    // the optional plus before the sign.
    static const std::regex line(
        R"re(^\s*(0x[0-9a-f]+) "(.*?)": .*\s(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+?(-?\d+)\+?(-?\d+)\s*$)re");
    std::vector<WindowInfo> found;
    std::istringstream tree(Run({"xwininfo", "-root", "-tree"}));
    for (std::string text; std::getline(tree, text);) {
        std::smatch match;
        // The name is compared before the further xwininfo call, which would otherwise be run for
        // each window in the tree.
        if (!std::regex_match(text, match, line) || match[2] != name) continue;
        // Only windows on the screen count: a closed popup stays in the tree, unmapped.
        if (Run({"xwininfo", "-id", match[1]}).find("IsViewable") == std::string::npos) continue;
        // Position comes from groups 5 and 6 and size from 3 and 4, because WindowInfo lists x and
        // y first.
        found.push_back({match[1], match[2], std::stoi(match[5]), std::stoi(match[6]),
                         std::stoi(match[3]), std::stoi(match[4])});
    }
    return found;
}

std::optional<WindowInfo> E2eSession::WaitForWindow(const std::string& name,
                                                    std::chrono::milliseconds timeout) const {
    std::optional<WindowInfo> window;
    WaitUntil(
        [&] {
            const auto windows = Windows(name);
            if (!windows.empty()) window = windows.front();
            return window.has_value();
        },
        timeout);
    return window;
}

// The X server keeps the pointer where it is put, so later button calls act at this spot although
// each runs its own xdotool. Run() waits for the tool, which keeps the calls in order.
void E2eSession::MoveMouse(int x, int y) const {
    Run({"xdotool", "mousemove", std::to_string(x), std::to_string(y)});
}
void E2eSession::PressButton(int button) const {
    Run({"xdotool", "mousedown", std::to_string(button)});
}
void E2eSession::ReleaseButton(int button) const {
    Run({"xdotool", "mouseup", std::to_string(button)});
}
void E2eSession::Click(int button) const { Run({"xdotool", "click", std::to_string(button)}); }

// Each element is one key or chord, such as "Tab" or "ctrl+a", sent in turn to the window that has
// the focus.
void E2eSession::Keys(const std::vector<std::string>& keys) const {
    std::vector<std::string> command = {"xdotool", "key", "--delay", "50"};
    command.insert(command.end(), keys.begin(), keys.end());
    Run(command);
}

fs::path E2eSession::Screenshot(const std::string& label) const {
    // A label used twice in a session gives the same path, so the later picture replaces the
    // earlier one.
    const fs::path file = artefacts_ / (name_ + "-" + label + ".png");
    Run({"import", "-window", "root", file.string()});
    return file;
}

}  // namespace ostrevane::e2e
