// The program a user starts. It answers what needs no window system (--help, --version, a usage
// error, no graphical session) and hands a request to the copy already running, with Qt Core
// only: a second start loads a fraction of the libraries the tray needs. When no copy runs it
// takes the list's lock and becomes the GUI program in the same process, handing the lock and
// what it worked out down to it. Paths stay bytes throughout, whatever the locale.
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/core/qt_graphical_session.h"
#include "platform/qt/core/qt_gui_program.h"
#include "platform/qt/core/qt_hand_over.h"
#include "platform/qt/core/qt_list_file_location.h"
#include "platform/qt/core/qt_program_options.h"
#include "platform/qt/core/qt_running_copy_lock.h"

namespace {

// The exit status when the command line is answered here, or the GUI program's start.
struct Decision {
    int status = 0;
    std::unique_ptr<ostrevane::RunningCopyLock> lock;  // held when the GUI program is to start
    std::string gui;
    ostrevane::GuiStart start;
};

// The folder of this program as the system names it, byte for byte.
std::string FrontFolder() {
    char path[PATH_MAX];
    const ssize_t size = readlink("/proc/self/exe", path, sizeof path);
    if (size <= 0 || static_cast<std::size_t>(size) >= sizeof path) {
        return QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
    }
    const std::string program(path, static_cast<std::size_t>(size));
    const std::size_t slash = program.rfind('/');
    return slash == 0 ? "/" : program.substr(0, slash);
}

Decision Decide(int argc, char* argv[]) {
    const QCoreApplication core(argc, argv);
    // The arguments as Qt decoded them, so what is printed back is what Qt would print.
    std::vector<std::string> arguments;
    for (const QString& argument : QCoreApplication::arguments()) {
        arguments.push_back(argument.toStdString());
    }
    const std::string programPath = arguments.empty() ? "ostrevane" : arguments.front();
    if (!arguments.empty()) arguments.erase(arguments.begin());
    const ostrevane::FrontCommandLine commandLine = ostrevane::ReadFrontCommandLine(arguments);
    if (const auto answer = ostrevane::AnswerCommandLine(commandLine.parsed, programPath)) {
        std::fputs(answer->standardOutput.c_str(), stdout);
        std::fputs(answer->standardError.c_str(), stderr);
        return {answer->status};
    }
    const QString platformName = QString::fromStdString(commandLine.platformName);
    Decision decision;
    decision.start.openEditor = commandLine.parsed.openEditor;
    decision.start.frontFolder = FrontFolder();
    decision.start.listFilePath = ostrevane::ListFilePath(decision.start.frontFolder);
    const auto request = ostrevane::RequestOfStart(decision.start.openEditor);

    // Asked only when no copy runs, before anything is written: a start that cannot show its
    // tray says so in one line and leaves no trace.
    bool refused = false;
    std::string gui;
    const auto mayBecomeTheCopy = [&] {
        refused = true;
        gui = ostrevane::FindGuiProgram(decision.start.frontFolder);
        if (gui.empty()) {
            std::fprintf(stderr, "ostrevane: its GUI program is missing: %s\n",
                         ostrevane::InstalledGuiProgram(decision.start.frontFolder).c_str());
            return false;
        }
        const auto environment = [](const char* name) { return qEnvironmentVariable(name); };
        QString message;
        if (!ostrevane::GraphicalSessionAvailable(platformName, environment)) {
            message = ostrevane::NoGraphicalSessionMessage();
        } else {
            message = ostrevane::UnreachableDisplayMessage(platformName, environment);
        }
        if (!message.isEmpty()) {
            std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
            return false;
        }
        refused = false;
        return true;
    };
    // A launcher that starts the program on Wayland may hand it the focus this way; the running
    // copy's window takes it in this start's stead.
    const std::string activationToken = qgetenv("XDG_ACTIVATION_TOKEN").toStdString();
    ostrevane::HandOverOutcome outcome = ostrevane::HandOverOrTakeLock(
        decision.start.listFilePath, request, ostrevane::HandOverTimes{}, mayBecomeTheCopy,
        activationToken);
    switch (outcome.result) {
        case ostrevane::HandOverResult::Taken:
            return {0};
        case ostrevane::HandOverResult::NoAnswer:
            std::fprintf(stderr, "%s\n",
                         outcome.refusal.empty()
                             ? ostrevane::kRunningCopyDidNotAnswer
                             : ostrevane::RefusedMessage(outcome.refusal).c_str());
            return {1};
        case ostrevane::HandOverResult::NoCopy:
            break;
    }
    if (refused) return {1};
    if (!outcome.lock) {
        std::fprintf(stderr, "ostrevane: cannot make a lock for the program list %s\n",
                     decision.start.listFilePath.c_str());
        return {1};
    }
    decision.lock = std::move(outcome.lock);
    decision.gui = gui;
    return decision;
}

}  // namespace

int main(int argc, char* argv[]) {
    Decision decision = Decide(argc, argv);
    if (!decision.lock) return decision.status;

    const std::string& gui = decision.gui;
    decision.start.lockDescriptor = decision.lock->KeepAcrossExec();
    std::vector<std::string> arguments = ostrevane::GuiArguments(decision.start, argc, argv);
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    ostrevane::AddGuiAllocatorTunable();
    execv(gui.c_str(), pointers.data());
    std::fprintf(stderr, "ostrevane: cannot start %s: %s\n", gui.c_str(), std::strerror(errno));
    return 1;
}
