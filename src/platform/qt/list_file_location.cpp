#include "platform/qt/list_file_location.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

namespace ostrevane {

namespace {

constexpr char kListFileName[] = "Progams.lst";

// Permission bits do not tell everything (a read-only mount, access lists, root), so the folder
// is tried for real: saving needs to create a new file in it, as this probe does.
bool CanCreateFilesIn(const QString& folder) {
    QTemporaryFile probe(folder + "/.ostrevane-probe-XXXXXX");
    return probe.open();  // the probe is deleted again when it goes out of scope
}

}  // namespace

std::string ListFilePath(const std::string& appPath) {
    const QString appFolder = QFile::decodeName(QByteArray::fromStdString(appPath));
    if (CanCreateFilesIn(appFolder)) return appPath + "/" + kListFileName;

    // $XDG_CONFIG_HOME counts only when it is an absolute path (a relative one is to be ignored,
    // which Qt 6.4's QStandardPaths does not do); otherwise ~/.config.
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(configHome)) configHome = QDir::homePath() + "/.config";
    const QString folder = configHome + "/ostrevane";
    // A folder that cannot be made shows up later as a save that fails, with its reason.
    QDir().mkpath(folder);
    return QFile::encodeName(folder).toStdString() + "/" + kListFileName;
}

}  // namespace ostrevane
