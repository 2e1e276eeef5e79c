#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <optional>

#include "platform/qt/graphical_session.h"
#include "platform/qt/program_options.h"
#include "program.h"

namespace {

// Answers what the command line asks without the window system: --help, --version, a usage
// error, or no graphical session to start in. Nullopt: start the program.
std::optional<int> AnswerBeforeStart(int& argc, char* argv[]) {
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
    if (const auto status = AnswerBeforeStart(argc, argv)) return *status;
    QApplication app(argc, argv);
    ostrevane::Program program;
    program.Start();
    return QApplication::exec();
}
