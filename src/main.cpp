// The GUI program, started by the front (`ostrevane`) in the same process when no copy runs for
// the list file. It takes the lock that makes it the running copy; when two starts both found
// no copy, the one that loses the lock hands its request to the winner and ends.
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <optional>

#include "platform/qt/gui_program.h"
#include "platform/qt/single_instance.h"
#include "platform/running_copy.h"
#include "program.h"

int main(int argc, char* argv[]) {
    const std::optional<ostrevane::GuiStart> start = ostrevane::TakeGuiStart(argc, argv);
    if (!start) {
        std::fputs("ostrevane-gui is started by ostrevane; start that instead.\n", stderr);
        return 2;
    }
    ostrevane::SingleInstance instance(
        QFile::decodeName(QByteArray::fromStdString(start->listFilePath)));
    {
        // The lock file and the hand-over expect a core application; no display is needed yet.
        const QCoreApplication core(argc, argv);
        if (!instance.TryToBeFirst()) {
            const auto request = start->openEditor ? ostrevane::RunningCopyRequest::Edit
                                                   : ostrevane::RunningCopyRequest::Menu;
            if (instance.HandOver(
                    QByteArray::fromStdString(std::string(ostrevane::RequestWord(request))))) {
                return 0;
            }
            std::fprintf(stderr, "%s\n", ostrevane::kRunningCopyDidNotAnswer);
            return 1;
        }
    }
    QApplication app(argc, argv);
    ostrevane::Program program(start->listFilePath, start->frontFolder);
    instance.RequestReceived = [&program](const QByteArray& request) {
        program.TakeRequest(request.toStdString());
    };
    if (!instance.Listen()) {
        std::fprintf(stderr, "Ostrevane cannot take requests from later starts at %s\n",
                     qPrintable(instance.SocketPath()));
    }
    program.Start(start->openEditor);
    return QApplication::exec();
}
