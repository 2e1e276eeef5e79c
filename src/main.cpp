// The GUI program, started by the front (`ostrevane`) in the same process when no copy runs for
// the list file. The front took the list's lock and handed it down; the GUI program holds it for
// as long as it runs, and begins to take later starts' requests once its event loop is about to
// run, so a later start is answered at once.
#include <QApplication>
#include <cstdio>
#include <memory>
#include <optional>

#include "platform/qt/gui_program.h"
#include "platform/qt/running_copy_lock.h"
#include "platform/qt/single_instance.h"
#include "platform/running_copy.h"
#include "program.h"

int main(int argc, char* argv[]) {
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
    ostrevane::SingleInstance instance(std::move(lock), start->listFilePath);

    QApplication app(argc, argv);
    ostrevane::Program program(start->listFilePath, start->frontFolder);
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
