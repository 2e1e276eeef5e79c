// The program a user starts. It answers what needs no window system (--help, --version, a usage
// error, no graphical session) and hands a request to the copy already running, with Qt Core
// only: a second start loads a fraction of the libraries the tray needs. When no copy runs it
// becomes the GUI program in the same process, handing over what it worked out.
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/qt/graphical_session.h"
#include "platform/qt/gui_program.h"
#include "platform/qt/hand_over.h"
#include "platform/qt/instance_endpoint.h"
#include "platform/qt/list_file_location.h"
#include "platform/qt/program_options.h"

namespace {

constexpr std::chrono::milliseconds kAnswerTime{3000};

// The exit status when the command line is answered here, or the GUI program's start.
struct Decision {
    int status = 0;
    bool startGui = false;
    ostrevane::GuiStart start;
};

Decision Decide(int argc, char* argv[]) {
    const QCoreApplication core(argc, argv);
    const ostrevane::ProgramOptions options(QCoreApplication::arguments());
    QString out, err;
    if (const auto status = options.Answer(out, err)) {
        std::fputs(out.toLocal8Bit().constData(), stdout);
        std::fputs(err.toLocal8Bit().constData(), stderr);
        return {*status};
    }
    ostrevane::GuiStart start;
    start.openEditor = options.OpenEditor();
    start.frontFolder = QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
    start.listFilePath = ostrevane::ListFilePath(start.frontFolder);
    const auto endpoint = ostrevane::InstanceEndpointFor(
        QFile::decodeName(QByteArray::fromStdString(start.listFilePath)));
    const auto request = start.openEditor ? ostrevane::RunningCopyRequest::Edit
                                          : ostrevane::RunningCopyRequest::Menu;
    switch (ostrevane::HandOverToRunningCopy(QFile::encodeName(endpoint.socketPath).toStdString(),
                                             std::string(ostrevane::RequestWord(request)),
                                             kAnswerTime)) {
        case ostrevane::HandOverResult::Taken:
            return {0};
        case ostrevane::HandOverResult::NoAnswer:
            std::fprintf(stderr, "%s\n", ostrevane::kRunningCopyDidNotAnswer);
            return {1};
        case ostrevane::HandOverResult::NoCopy:
            break;
    }
    const auto environment = [](const char* name) { return qEnvironmentVariable(name); };
    if (!ostrevane::GraphicalSessionAvailable(options.PlatformName(), environment)) {
        std::fprintf(stderr, "%s\n",
                     ostrevane::NoGraphicalSessionMessage().toLocal8Bit().constData());
        return {1};
    }
    return {0, true, start};
}

}  // namespace

int main(int argc, char* argv[]) {
    const Decision decision = Decide(argc, argv);
    if (!decision.startGui) return decision.status;

    const std::string gui = ostrevane::FindGuiProgram(decision.start.frontFolder);
    if (gui.empty()) {
        std::fprintf(stderr, "ostrevane: its GUI program is missing: %s\n",
                     ostrevane::InstalledGuiProgram(decision.start.frontFolder).c_str());
        return 1;
    }
    std::vector<std::string> arguments = ostrevane::GuiArguments(decision.start, argc, argv);
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    execv(gui.c_str(), pointers.data());
    std::fprintf(stderr, "ostrevane: cannot start %s: %s\n", gui.c_str(), std::strerror(errno));
    return 1;
}
