#pragma once

#include <sys/types.h>

#include <QImage>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "e2e/spawn.h"

namespace ostrevane::e2e {

using namespace std::chrono_literals;

// A window in the compositor's tree, in output coordinates.
struct SwayWindow {
    std::string name;
    std::string appId;
    int x = 0, y = 0, width = 0, height = 0;
    bool focused = false;
    bool urgent = false;
};

// One Wayland desktop for an end-to-end test: sway on a headless output, a private session bus,
// optionally waybar as the StatusNotifierItem host, and the program under test on Qt's Wayland
// platform, started with a temporary HOME, XDG_CONFIG_HOME and XDG_DATA_HOME and a copy of its
// executable in a folder of its own (so its list file lives beside it). Everything runs as the
// user running the test (sway refuses root: see wayland_e2e_main.cpp). Everything it started is
// stopped when the session ends, also when a test fails half-way; screenshots go to the artefact
// folder.
class WaylandSession {
public:
    // `name` names the session's screenshots and logs in `artefactFolder`.
    WaylandSession(std::string name, std::filesystem::path artefactFolder);
    ~WaylandSession();
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    std::filesystem::path AppFolder() const { return root_ / "app"; }
    const std::string& BusAddress() const { return busAddress_; }

    // waybar with its tray module only: a StatusNotifierItem watcher and host.
    void StartHost();
    void StopHost();

    // Copies the executable into AppFolder and starts it there on the Wayland platform, with the
    // session's environment plus `environment`.
    void StartProgram(const std::filesystem::path& executable,
                      const std::map<std::string, std::string>& environment = {});
    // Starts the copy in AppFolder once more, with `arguments`, as a later start by the user
    // would be, and waits for it: its exit status, -1 when it did not end within `timeout`.
    int StartAgain(const std::vector<std::string>& arguments,
                   std::chrono::milliseconds timeout = 10s,
                   const std::map<std::string, std::string>& environment = {}) const;
    bool ProgramRunning() { return program_.Running(); }
    // Waits for the program to end and returns its exit status (-1 when it did not end in time).
    int WaitForProgramExit(std::chrono::milliseconds timeout = 10s) {
        return program_.WaitForExit(timeout);
    }
    void SignalProgram(int signalNumber) { program_.Signal(signalNumber); }

    // The application windows on the output (sway's tree), and the first one a condition picks.
    std::vector<SwayWindow> Windows() const;
    std::optional<SwayWindow> WaitForWindow(const std::string& name, int width = 0,
                                            std::chrono::milliseconds timeout = 10s) const;

    // Another program's window on the output (weston's flower demo), which has the focus.
    void StartOtherWindow();

    // Runs a sway command (as swaymsg would); true when sway took it.
    bool SwayCommand(const std::string& command) const;
    // An activation token from the compositor, as a launcher asks for one for the program it
    // starts (xdg_activation_v1); empty when none came.
    std::string ActivationToken() const;

    // Types keys into the focused window (wtype key names: Return, Escape ...).
    void Keys(const std::vector<std::string>& keys) const;

    // Saves the whole output as <artefacts>/<session name>-<label>.png and returns its path.
    std::filesystem::path Screenshot(const std::string& label) const;
    // Starts a grab of a part of the output into `file` (PPM) without waiting for it; the grab
    // is done when WaitForGrabs returns.
    void StartGrab(const SwayWindow& area, const std::filesystem::path& file);
    void WaitForGrabs();
    std::size_t GrabsInFlight();

    std::filesystem::path Artefacts() const { return artefacts_; }
    const std::string& Name() const { return name_; }

private:
    std::map<std::string, std::string> Environment() const;
    int RunTool(const std::vector<std::string>& command) const;
    std::string SwayRequest(int type, const std::string& payload) const;

    std::string name_;
    std::filesystem::path artefacts_;
    std::filesystem::path root_;
    std::string busAddress_;
    std::string waylandDisplay_;
    std::filesystem::path swaySocket_;
    pid_t bus_ = -1;
    pid_t sway_ = -1;
    pid_t host_ = -1;
    pid_t other_ = -1;
    ProgramProcess program_;
    std::filesystem::path programCopy_;
    std::vector<pid_t> grabs_;
};

}  // namespace ostrevane::e2e
