#include "platform/qt/core/qt_list_file_location.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "platform/qt/core/qt_xdg_folders.h"

namespace ostrevane {

namespace {

constexpr char kListFileName[] = "Progams.lst";

std::string ParentFolder(const std::string& folder) {
    const std::size_t slash = folder.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : folder.substr(0, slash);
}

// An installed program lies in <prefix>/bin with its menu entry in
// <prefix>/share/applications, as `cmake --install` and the Debian package lay it out.
bool IsInstalled(const std::string& appFolder) {
    const std::size_t slash = appFolder.find_last_of('/');
    if (appFolder.substr(slash == std::string::npos ? 0 : slash + 1) != "bin") return false;
    struct stat info {};
    const std::string entry = ParentFolder(appFolder) + "/share/applications/ostrevane.desktop";
    return stat(entry.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Permission bits do not tell everything (a read-only mount, access lists, root), so the folder
// is tried for real: saving needs to create a new file in it, as this probe does.
bool CanCreateFilesIn(const std::string& folder) {
    std::string probe = folder + "/.ostrevane-probe-XXXXXX";
    const int fd = mkstemp(probe.data());
    if (fd < 0) return false;
    close(fd);
    unlink(probe.c_str());
    return true;
}

}  // namespace

std::string ListFilePath(const std::string& appPath) {
    if (!IsInstalled(appPath) && CanCreateFilesIn(appPath)) {
        return appPath + "/" + kListFileName;
    }
    // The folder is made when the program starts for it (the lock beside the list needs it); a
    // folder that cannot be made shows up later as a save that fails, with its reason.
    const QString folder = CurrentXdgFolders().configHome + "/ostrevane";
    return QFile::encodeName(folder).toStdString() + "/" + kListFileName;
}

}  // namespace ostrevane
