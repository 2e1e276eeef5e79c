#include "platform/qt/list_file_location.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "platform/qt/xdg_folders.h"

namespace ostrevane {

namespace {

constexpr char kListFileName[] = "Progams.lst";

// An installed program lies in <prefix>/bin with its menu entry in
// <prefix>/share/applications, as `cmake --install` and the Debian package lay it out.
bool IsInstalled(const QString& appFolder) {
    const QFileInfo folder(appFolder);
    if (folder.fileName() != QLatin1String("bin")) return false;
    return QFileInfo(folder.absolutePath() + "/share/applications/ostrevane.desktop").isFile();
}

// Permission bits do not tell everything (a read-only mount, access lists, root), so the folder
// is tried for real: saving needs to create a new file in it, as this probe does.
bool CanCreateFilesIn(const QString& folder) {
    QTemporaryFile probe(folder + "/.ostrevane-probe-XXXXXX");
    return probe.open();  // the probe is deleted again when it goes out of scope
}

}  // namespace

std::string ListFilePath(const std::string& appPath) {
    const QString appFolder = QFile::decodeName(QByteArray::fromStdString(appPath));
    if (!IsInstalled(appFolder) && CanCreateFilesIn(appFolder)) {
        return appPath + "/" + kListFileName;
    }

    const QString folder = CurrentXdgFolders().configHome + "/ostrevane";
    // A folder that cannot be made shows up later as a save that fails, with its reason.
    QDir().mkpath(folder);
    return QFile::encodeName(folder).toStdString() + "/" + kListFileName;
}

}  // namespace ostrevane
