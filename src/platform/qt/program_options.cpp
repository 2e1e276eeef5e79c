#include "platform/qt/program_options.h"

#include "platform/app.h"

namespace ostrevane {
namespace {

// Qt's options for any GUI program, as QGuiApplication and QApplication read them. A session
// manager restarts a program with -session, so these must never be usage errors.
constexpr const char* kQtOptionsWithValue[] = {
    "platformpluginpath", "platformtheme", "plugin",     "qwindowgeometry",
    "qwindowicon",        "qwindowtitle",  "session",    "display",
    "geometry",           "style",         "stylesheet",
};
constexpr const char* kQtSwitches[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

}  // namespace

ProgramOptions::ProgramOptions(const QStringList& arguments) {
    // Qt's options are single-dash words; ours accept one dash or two alike.
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser_.setApplicationDescription(
        "Puts a menu of your programs into the system tray. Release the right mouse button over "
        "its icon and choose a program to start it.");
    parser_.addOption(help_);
    parser_.addOption(version_);
    parser_.addOption(menu_);
    parser_.addOption(edit_);
    platform_.setFlags(QCommandLineOption::HiddenFromHelp);
    parser_.addOption(platform_);
    for (const char* name : kQtOptionsWithValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), "value");
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser_.addOption(option);
    }
    for (const char* name : kQtSwitches) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser_.addOption(option);
    }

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

QString ProgramOptions::PlatformName() const { return parser_.value(platform_); }

std::optional<int> ProgramOptions::Answer(QString& standardOutput, QString& standardError) const {
    switch (request_) {
        case Request::Start:
            return std::nullopt;
        case Request::Help:
            standardOutput = parser_.helpText();
            return 0;
        case Request::Version: {
            const AppInfo app = BuiltInAppInfo();
            standardOutput = QString::fromStdString(app.Title + " " + VersionNumber(app)) + "\n";
            return 0;
        }
        case Request::UsageError: {
            const QString error =
                parser_.errorText().isEmpty()
                    ? "Unexpected argument '" + parser_.positionalArguments().constFirst() + "'."
                    : parser_.errorText();
            standardError = "ostrevane: " + error + "\n" + parser_.helpText();
            return 2;
        }
    }
    return std::nullopt;
}

}  // namespace ostrevane
