/*
 * Turns the argument list into one request at construction and answers from that stored result
 * later. The constructor registers the program's and Qt's options, builds the usage text and then
 * parses; registration has to come first, because parse() rejects names it does not know. Answer()
 * hands back the text and exit status and leaves printing and exiting to its caller.
 */
#include "platform/qt/program_options.h"

#include "platform/program_usage.h"

namespace ostrevane {
namespace {

// Qt's options for any GUI program, as QGuiApplication and QApplication read them. A session
// manager restarts a program with -session, so these must never be usage errors.
constexpr const char* kQtOptionsWithValue[] = {
    "platformpluginpath", "platformtheme", "plugin",     "qwindowgeometry",
    "qwindowicon",        "qwindowtitle",  "session",    "display",
    "geometry",           "style",         "stylesheet",
};
// These take no value, so a word after one counts as a positional argument.
constexpr const char* kQtSwitches[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

}  // namespace

ProgramOptions::ProgramOptions(const QStringList& arguments) {
    // Qt's options are single-dash words; ours accept one dash or two alike.
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser_.addOption(help_);
    parser_.addOption(version_);
    parser_.addOption(menu_);
    parser_.addOption(edit_);
    platform_.setFlags(QCommandLineOption::HiddenFromHelp);
    parser_.addOption(platform_);
    for (const char* name : kQtOptionsWithValue) {
        // The value name makes the parser consume the next word: in "-session abc", abc would
        // otherwise be a positional argument and so a usage error.
        QCommandLineOption option(QString::fromLatin1(name), QString(), "value");
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser_.addOption(option);
    }
    for (const char* name : kQtSwitches) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser_.addOption(option);
    }

    // The help is the one every platform prints; Qt's options stay out of it.
    usage_ = QString::fromStdString(ProgramUsageText(
        arguments.isEmpty() ? std::string("ostrevane") : arguments.constFirst().toStdString()));

    // parse() reports bad input by returning false, where process() would print and exit. Errors
    // are tested first: --help with an unknown option is a UsageError, while --help with --version
    // is Help.
    if (!parser_.parse(arguments)) {
        request_ = Request::UsageError;
    } else if (!parser_.positionalArguments().isEmpty()) {
        request_ = Request::UsageError;
    } else if (parser_.isSet(help_)) {
        request_ = Request::Help;
    } else if (parser_.isSet(version_)) {
        request_ = Request::Version;
    }
}

// Looks the name up in the shared option table. A name not found there still gives an option,
// without a short name or description.
QCommandLineOption ProgramOptions::SharedOption(std::string_view longName) {
    for (const ProgramOptionText& option : ProgramOptionTexts()) {
        if (option.longName != longName) continue;
        QStringList names;
        if (!option.shortName.empty()) names << QString::fromUtf8(option.shortName);
        names << QString::fromUtf8(option.longName);
        return QCommandLineOption(names, QString::fromUtf8(option.description));
    }
    return QCommandLineOption(QString::fromUtf8(longName));
}

QString ProgramOptions::PlatformName() const { return parser_.value(platform_); }

std::optional<int> ProgramOptions::Answer(QString& standardOutput, QString& standardError) const {
    switch (request_) {
        case Request::Start:
            return std::nullopt;
        case Request::Help:
            standardOutput = usage_;
            return 0;
        case Request::Version:
            standardOutput = QString::fromStdString(ProgramVersionLine());
            return 0;
        case Request::UsageError: {
            // Empty error text means parsing succeeded and a positional argument was the cause, so
            // constFirst() has an element to return.
            const QString error =
                parser_.errorText().isEmpty()
                    ? "Unexpected argument '" + parser_.positionalArguments().constFirst() + "'."
                    : parser_.errorText();
            standardError = "ostrevane: " + error + "\n" + usage_;
            return 2;
        }
    }
    // No enumerator gets here, since each case returns.
    return std::nullopt;
}

}  // namespace ostrevane
