#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/qt/graphical_session.h"
#include "platform/qt/list_file_location.h"
#include "platform/qt/program_options.h"
#include "platform/qt/single_instance.h"
#include "program.h"

namespace {

// Answers what the command line asks without the window system: --help, --version, a usage
// error, a request handed to the copy already running, or no graphical session to start in.
// Nullopt: start the program, as the running copy that `instance` now holds.
std::optional<int> AnswerBeforeStart(int& argc, char* argv[], std::string& listFilePath,
                                     std::optional<ostrevane::SingleInstance>& instance,
                                     bool& openEditor) {
    // The parser names the program from the arguments a core application keeps; it goes again
    // before the GUI application, the only one that may need a display, is made.
    const QCoreApplication core(argc, argv);
    const ostrevane::ProgramOptions options(QCoreApplication::arguments());
    QString out, err;
    if (const auto status = options.Answer(out, err)) {
        std::fputs(out.toLocal8Bit().constData(), stdout);
        std::fputs(err.toLocal8Bit().constData(), stderr);
        return status;
    }
    openEditor = options.OpenEditor();
    listFilePath = ostrevane::ListFilePath(QCoreApplication::applicationDirPath().toStdString());
    instance.emplace(QFile::decodeName(QByteArray::fromStdString(listFilePath)));
    if (!instance->TryToBeFirst()) {
        if (instance->HandOver(openEditor ? "edit" : "menu")) return 0;
        std::fputs("Ostrevane is already running for this program list but did not answer.\n",
                   stderr);
        return 1;
    }
    const auto environment = [](const char* name) { return qEnvironmentVariable(name); };
    if (!ostrevane::GraphicalSessionAvailable(options.PlatformName(), environment)) {
        std::fprintf(stderr, "%s\n",
                     ostrevane::NoGraphicalSessionMessage().toLocal8Bit().constData());
        return 1;
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char* argv[]) {
    std::string listFilePath;
    std::optional<ostrevane::SingleInstance> instance;
    bool openEditor = false;
    if (const auto status = AnswerBeforeStart(argc, argv, listFilePath, instance, openEditor)) {
        return *status;
    }
    QApplication app(argc, argv);
    ostrevane::Program program(listFilePath);
    instance->RequestReceived = [&program](const QByteArray& request) {
        program.TakeRequest(request.toStdString());
    };
    if (!instance->Listen()) {
        std::fprintf(stderr, "Ostrevane cannot take requests from later starts at %s\n",
                     qPrintable(instance->SocketPath()));
    }
    program.Start(openEditor);
    return QApplication::exec();
}
