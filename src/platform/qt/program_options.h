#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <optional>

namespace ostrevane {

// The program's command line, read before any window system is touched so that asking for the
// help or the version needs no display. Qt's own options (-platform, -display, -session, ...)
// are accepted and left to QApplication, which reads them from the same arguments.
class ProgramOptions {
public:
    enum class Request {
        Start,       // run the program
        Help,        // --help: the usage on standard output, status 0
        Version,     // --version: "Ostrevane <version>" on standard output, status 0
        UsageError,  // an unknown option or an argument: the error and the usage on standard
                     // error, status 2
    };

    // `arguments` as QCoreApplication::arguments() gives them, the program's path first.
    explicit ProgramOptions(const QStringList& arguments);

    Request GetRequest() const { return request_; }
    // The platform plug-in named with -platform; empty when none was.
    QString PlatformName() const;
    // --edit: the list editor is to open (in the copy already running, or in this one). Without
    // it, or with --menu, a copy already running opens its popup.
    bool OpenEditor() const { return parser_.isSet(edit_); }
    // The text to print and the exit status for every request but Start; nullopt for Start.
    std::optional<int> Answer(QString& standardOutput, QString& standardError) const;

private:
    QCommandLineParser parser_;
    QCommandLineOption help_{{"h", "help"}, "Shows this help and exits."};
    QCommandLineOption version_{{"v", "version"}, "Shows the version and exits."};
    QCommandLineOption menu_{"menu",
                             "Opens the menu of the copy already running, at the mouse pointer. "
                             "This is what a start does while a copy runs."};
    QCommandLineOption edit_{"edit",
                             "Opens the list editor, in the copy already running or in this one."};
    QCommandLineOption platform_{"platform", "Qt platform plug-in", "name"};
    Request request_ = Request::Start;
};

}  // namespace ostrevane
