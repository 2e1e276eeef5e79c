// The GUI program, started by the front (`ostrevane`) in the same process when no copy runs for
// the list file. The front took the list's lock and handed it down; the GUI program holds it for
// as long as it runs, and begins to take later starts' requests once its event loop is about to
// run, so a later start is answered at once.
#include <QApplication>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "platform/qt/core/qt_gui_program.h"
#include "platform/qt/core/qt_running_copy_lock.h"
#include "platform/qt/forms/qt_wayland_activation.h"
#include "platform/qt/system/qt_running_copy.h"
#include "programs/linux/linux_program.h"
#include "start/running_copy.h"

int main(int argc, char* argv[]) {
    ostrevane::RemoveGuiAllocatorTunable();
    const std::optional<ostrevane::GuiStart> start = ostrevane::TakeGuiStart(argc, argv);
    if (!start) {
        std::fputs("ostrevane-gui is started by ostrevane; start that instead.\n", stderr);
        return 2;
    }
    auto lock = std::make_unique<ostrevane::RunningCopyLock>(start->lockDescriptor);
    if (!lock->Hold()) {
        std::fprintf(stderr, "%s\n", ostrevane::kRunningCopyDidNotAnswer);
        return 1;
    }
    ostrevane::QtRunningCopy instance(std::move(lock), start->listFilePath);
    // A launcher's activation token belongs to the first window, the splash. The toolkit would
    // use it the moment the splash is shown, which a compositor ignores until the window is on
    // the screen; the program uses it once the splash is exposed, as for a later start's window.
    std::string launchToken = ostrevane::TakeLaunchActivationToken();

    QApplication app(argc, argv);
    ostrevane::Program program(start->listFilePath, start->frontFolder);
    ostrevane::HandOverActivation(std::move(launchToken));
    instance.RequestReceived = [&program](const QByteArray& request, const QByteArray& token) {
        program.TakeRequest(request.toStdString(), token.toStdString());
    };
    program.Start(start->openEditor);
    if (!instance.Listen()) {
        std::fprintf(stderr, "Ostrevane cannot take requests from later starts at %s\n",
                     instance.SocketPath().c_str());
    }
    return QApplication::exec();
}
