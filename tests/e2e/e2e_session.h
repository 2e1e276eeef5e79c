#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "e2e/spawn.h"

namespace ostrevane::e2e {

using namespace std::chrono_literals;

// Copies the program into `folder` as a portable copy: the executable a user starts and the GUI
// program beside it that it becomes. Returns the copy of the executable.
std::filesystem::path CopyProgram(const std::filesystem::path& executable,
                                  const std::filesystem::path& folder);

// A top-level or embedded X window as xwininfo reports it, in screen coordinates.
struct WindowInfo {
    std::string id;
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
    int CenterX() const { return x + width / 2; }
    int CenterY() const { return y + height / 2; }
    bool Inside(const WindowInfo& outer) const {
        return x >= outer.x && y >= outer.y && x + width <= outer.x + outer.width &&
               y + height <= outer.y + outer.height;
    }
};

// Polls `condition` every 50 ms until it holds or `timeout` has passed.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s);

// The first line of `file` once a whole one is there: a program that writes it creates the file
// before it writes the line, so its existence alone does not say the line is there to read.
std::optional<std::string> WaitForLine(const std::filesystem::path& file,
                                       std::chrono::milliseconds timeout = 10s);

// One desktop session for an end-to-end test: a private X server (Xvfb, display chosen by the
// server itself), optionally an XEmbed tray (trayer), and the program under test, started with
// a temporary HOME, XDG_CONFIG_HOME and XDG_DATA_HOME and a copy of its executable in a folder
// of its own (so its list file lives beside it). Everything it started is stopped when the
// session ends, also when a test fails half-way; screenshots go to the artefact folder.
class E2eSession {
public:
    // `name` names the session's screenshots and logs in `artefactFolder`.
    E2eSession(std::string name, std::filesystem::path artefactFolder);
    ~E2eSession();
    E2eSession(const E2eSession&) = delete;
    E2eSession& operator=(const E2eSession&) = delete;

    const std::string& Display() const { return display_; }
    const std::filesystem::path& Root() const { return root_; }
    std::filesystem::path Home() const { return root_ / "home"; }
    std::filesystem::path ConfigHome() const { return Home() / ".config"; }
    std::filesystem::path DataHome() const { return Home() / ".local/share"; }
    std::filesystem::path AppFolder() const { return root_ / "app"; }

    // A private session bus (dbus-daemon) for the program; returns its address. The program is
    // started on it from then on.
    std::string StartSessionBus();

    // The XEmbed tray, a panel at the top right of the screen.
    void StartTray();
    void StopTray();
    // The panel window of the tray; nullopt while there is none.
    std::optional<WindowInfo> TrayPanel() const;
    // The program's icon embedded in the tray; nullopt while it is not there.
    std::optional<WindowInfo> TrayIcon(const std::string& name) const;

    // A window manager that keeps the EWMH properties (_NET_ACTIVE_WINDOW, _NET_CLIENT_LIST);
    // returns once it has announced itself on the root window. Openbox with its default
    // settings, or xfwm4 on the session's own bus for its settings.
    enum class WindowManager { Openbox, Xfwm4 };
    void StartWindowManager(WindowManager kind = WindowManager::Openbox);
    // Another program on the session's display, stopped with the session.
    void StartOtherProgram(const std::vector<std::string>& command);
    // The window the window manager reports as active; "" when none.
    std::string ActiveWindow() const;
    // The window a window is transient for; "" when none.
    std::string TransientFor(const std::string& window) const;
    // A window property as xprop prints it, "" when the window does not have it; the root
    // window's for `window` "-root" or "".
    std::string Property(const std::string& window, const std::string& property) const;

    // Copies the executable into AppFolder and starts it there with the session's environment
    // plus `environment`.
    void StartProgram(const std::filesystem::path& executable,
                      const std::map<std::string, std::string>& environment = {},
                      const std::vector<std::string>& arguments = {});
    // Starts the executable where it lies, as an installed program is started.
    void StartProgramInPlace(const std::filesystem::path& executable,
                             const std::map<std::string, std::string>& environment = {},
                             const std::vector<std::string>& arguments = {});
    // Starts the program again, as a user would while it runs, and waits for that second start
    // to end: its exit status (-1 when it did not end in time), how long it ran and what it
    // printed.
    struct SecondStart {
        int status = -1;
        std::chrono::milliseconds took{0};
        std::string output;
    };
    SecondStart StartAgain(const std::vector<std::string>& arguments = {},
                           std::chrono::milliseconds timeout = 10s);
    bool ProgramRunning() { return program_.Running(); }
    // Waits for the program to end and returns its exit status (-1 when it did not end in time).
    int WaitForProgramExit(std::chrono::milliseconds timeout = 10s) {
        return program_.WaitForExit(timeout);
    }
    void SignalProgram(int signalNumber) { program_.Signal(signalNumber); }
    // What the program has written to its standard output and standard error since it was last
    // started (its log in the artefact folder keeps earlier runs too).
    std::string ProgramOutput() const;

    // Mapped windows with exactly this name, top-level or embedded.
    std::vector<WindowInfo> Windows(const std::string& name) const;
    std::optional<WindowInfo> WaitForWindow(const std::string& name,
                                            std::chrono::milliseconds timeout = 10s) const;

    // Client windows titled exactly `title`, mapped or not (a minimized window is unmapped).
    std::vector<std::string> ClientWindows(const std::string& title) const;

    // The user at the mouse and keyboard (xdotool): buttons 1 left, 2 middle, 3 right.
    void MoveMouse(int x, int y) const;
    void PressButton(int button) const;
    void ReleaseButton(int button) const;
    void Click(int button) const;
    void Keys(const std::vector<std::string>& keys) const;

    // Saves the whole screen as <artefacts>/<session name>-<label>.png and returns its path.
    std::filesystem::path Screenshot(const std::string& label) const;

    // Runs a tool on the session's display and returns its standard output.
    std::string Run(const std::vector<std::string>& command) const;

private:
    std::map<std::string, std::string> Environment() const;

    std::string name_;
    std::filesystem::path artefacts_;
    std::filesystem::path root_;
    std::string display_;
    pid_t xvfb_ = -1;
    pid_t bus_ = -1;
    std::string busAddress_;
    pid_t tray_ = -1;
    pid_t windowManager_ = -1;
    std::vector<pid_t> others_;
    ProgramProcess program_;
    std::filesystem::path programCopy_;
    std::uintmax_t programLogStart_ = 0;
};

}  // namespace ostrevane::e2e
