#include "platform/qt/xdg_folders.h"

#include <QDir>

namespace ostrevane {
namespace {

// Trailing slashes are dropped so that a folder joins with "/name" the same way in every case.
QString AbsoluteFolder(const QString& value) {
    if (value.isEmpty() || !QDir::isAbsolutePath(value)) return {};
    return QDir::cleanPath(value);
}

QString FolderFromEnvironment(const char* variable, const QString& fallback) {
    const QString value = AbsoluteFolder(qEnvironmentVariable(variable));
    return value.isEmpty() ? fallback : value;
}

}  // namespace

XdgFolders CurrentXdgFolders() {
    const QString home = QDir::homePath();
    XdgFolders folders;
    folders.configHome = FolderFromEnvironment("XDG_CONFIG_HOME", home + "/.config");
    folders.dataHome = FolderFromEnvironment("XDG_DATA_HOME", home + "/.local/share");
    for (const QString& entry : qEnvironmentVariable("XDG_DATA_DIRS").split(u':')) {
        const QString folder = AbsoluteFolder(entry);
        if (!folder.isEmpty()) folders.dataDirs.append(folder);
    }
    // A value with no usable entry counts as unset.
    if (folders.dataDirs.isEmpty()) folders.dataDirs = {"/usr/local/share", "/usr/share"};
    return folders;
}

}  // namespace ostrevane
