#include "platform/qt/core/qt_xdg_folders.h"

#include <pwd.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <vector>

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

// The home folder of the user the program runs as, from the password database: `su`, cron and
// some service managers start programs with HOME unset, and Qt's home would then be "/".
QString HomeFromPasswordDatabase() {
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 4096);
    passwd entry{};
    passwd* found = nullptr;
    while (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE) {
        buffer.resize(buffer.size() * 2);
    }
    return found && found->pw_dir ? AbsoluteFolder(QFile::decodeName(found->pw_dir)) : QString();
}

// HOME when it is an absolute path, else the password database's; "/" when neither has one.
QString HomeFolder() {
    const QString home = AbsoluteFolder(QFile::decodeName(qgetenv("HOME")));
    if (!home.isEmpty()) return home;
    const QString fromDatabase = HomeFromPasswordDatabase();
    return fromDatabase.isEmpty() ? QDir::rootPath() : fromDatabase;
}

}  // namespace

XdgFolders CurrentXdgFolders() {
    const QString home = HomeFolder();
    XdgFolders folders;
    folders.configHome =
        FolderFromEnvironment("XDG_CONFIG_HOME", QDir::cleanPath(home + "/.config"));
    folders.dataHome =
        FolderFromEnvironment("XDG_DATA_HOME", QDir::cleanPath(home + "/.local/share"));
    for (const QString& entry : qEnvironmentVariable("XDG_DATA_DIRS").split(u':')) {
        const QString folder = AbsoluteFolder(entry);
        if (!folder.isEmpty()) folders.dataDirs.append(folder);
    }
    // A value with no usable entry counts as unset.
    if (folders.dataDirs.isEmpty()) folders.dataDirs = {"/usr/local/share", "/usr/share"};
    return folders;
}

}  // namespace ostrevane
