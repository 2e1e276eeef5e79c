#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <optional>
#include <string_view>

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
    // One of the program's own options, named and described as on every platform.
    static QCommandLineOption SharedOption(std::string_view longName);

    QCommandLineParser parser_;
    QCommandLineOption help_ = SharedOption("help");
    QCommandLineOption version_ = SharedOption("version");
    QCommandLineOption menu_ = SharedOption("menu");
    QCommandLineOption edit_ = SharedOption("edit");
    QCommandLineOption platform_{"platform", "Qt platform plug-in", "name"};
    QString usage_;
    Request request_ = Request::Start;
};

}  // namespace ostrevane
