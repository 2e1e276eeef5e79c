/*
 * Stands in for a Windows folder in two operations: reporting its path and copying the program's
 * menu shortcut into StartUp. FileCopy accepts just that one pair of Windows paths and maps it to
 * real desktop files, reading the installed entry and writing the autostart one. Failures are
 * raised as runtime errors, with the source checked before the target.
 */
#include "platform/qt/system/qt_windows_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>
#include <cstring>
#include <optional>

#include "platform/qt/core/qt_xdg_folders.h"
#include "runtime/runtime_error.h"

namespace ostrevane {
namespace {

constexpr char kWindowsFolder[] = "C:\\WINDOWS";

// Windows compares paths without regard to case. `inFolder` is a path inside the Windows folder.
bool IsInWindowsFolder(const std::string& path, const char* inFolder) {
    const QString expected =
        QString::fromLatin1(kWindowsFolder) + QLatin1Char('\\') + QString::fromLatin1(inFolder);
    // The whole path must match apart from case; separators are not normalised, so one written
    // with forward slashes fails.
    return QString::fromStdString(path).compare(expected, Qt::CaseInsensitive) == 0;
}

// The installed menu entry, where the desktop looks for it: the user's data folder first, then
// the system's in their order.
std::optional<QString> InstalledMenuEntry(const XdgFolders& xdg) {
    QStringList dataFolders = xdg.dataDirs;
    dataFolders.prepend(xdg.dataHome);
    for (const QString& folder : dataFolders) {
        const QString entry = folder + QStringLiteral("/applications/ostrevane.desktop");
        if (QFileInfo(entry).isFile()) return entry;
    }
    return std::nullopt;
}

QString AutostartEntry(const XdgFolders& xdg) {
    return xdg.configHome + QStringLiteral("/autostart/Ostrevane.desktop");
}

}  // namespace

std::uint32_t QtWindowsFolder::GetWindowsDirectoryA(char* buffer, std::uint32_t size) {
    const std::uint32_t length = sizeof kWindowsFolder - 1;
    // The path has 10 characters: a buffer of 11 is filled and 10 returned, while one of 10 stays
    // untouched and 11, the size needed, is returned.
    if (buffer == nullptr || size < length + 1) return length + 1;
    std::memcpy(buffer, kWindowsFolder, length + 1);
    return length;
}

void QtWindowsFolder::FileCopy(const std::string& source, const std::string& target) {
    if (!IsInWindowsFolder(source, kProgramShortcut)) Raise(kFileNotFound);
    const XdgFolders xdg = CurrentXdgFolders();
    const auto from = InstalledMenuEntry(xdg);
    if (!from) Raise(kFileNotFound);
    if (!IsInWindowsFolder(target, kStartUpShortcut)) Raise(kPathFileAccessError);

    QFile in(*from);
    if (!in.open(QIODevice::ReadOnly)) Raise(kFileNotFound);
    const QByteArray bytes = in.readAll();
    const QString to = AutostartEntry(xdg);
    if (!QDir().mkpath(QFileInfo(to).absolutePath())) Raise(kPathFileAccessError);
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves an earlier entry as it was.
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        Raise(kPathFileAccessError);
    }
}

}  // namespace ostrevane
