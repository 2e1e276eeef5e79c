/*
 * Answers registry calls out of a search for an installed program: opening the key runs the search
 * and stores the path found under a new handle, querying copies that path out, and closing forgets
 * it. The path is the one found at the opening, even if the tool is removed before the query.
 * Callers open first, query with the handle they got, then close it.
 */
#include "platform/qt/system/qt_registry.h"

#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <cstring>

namespace ostrevane {

namespace {
bool SameName(const std::string& a, const std::string& b) {
    return QString::fromLocal8Bit(a.c_str()).compare(QString::fromLocal8Bit(b.c_str()),
                                                     Qt::CaseInsensitive) == 0;
}
}  // namespace

QtRegistry::QtRegistry(std::vector<std::string> searchFolders)
    : searchFolders_(std::move(searchFolders)) {}

const std::vector<std::string>& QtRegistry::InformationTools() {
    static const std::vector<std::string> tools = {"kinfocenter", "hardinfo2", "hardinfo",
                                                   "gnome-system-monitor", "xfce4-taskmanager"};
    return tools;
}

std::string QtRegistry::FindInformationTool() const {
    QStringList folders;
    for (const std::string& folder : searchFolders_)
        folders << QString::fromLocal8Bit(folder.c_str());
    // Each tool is sought in all the folders before the next is tried, so hardinfo2 in the last
    // folder wins over hardinfo in the first.
    for (const std::string& tool : InformationTools()) {
        const QString found =
            QStandardPaths::findExecutable(QString::fromLocal8Bit(tool.c_str()), folders);
        if (!found.isEmpty()) return found.toLocal8Bit().toStdString();
    }
    return {};
}

std::int32_t QtRegistry::RegOpenKeyExA(HKEY key, const std::string& subKey,
                                       std::int32_t /*options*/, std::int32_t /*samDesired*/,
                                       HKEY& result) {
    if (key != HKEY_LOCAL_MACHINE) return ERROR_INVALID_HANDLE;
    if (!SameName(subKey, kSysInfoKey)) return ERROR_FILE_NOT_FOUND;
    std::string tool = FindInformationTool();
    if (tool.empty()) return ERROR_FILE_NOT_FOUND;
    // Numbers count up and are not given out again after a close, so an old handle cannot reach a
    // later opening's path.
    result = nextHandle_++;
    open_[result] = std::move(tool);
    return ERROR_SUCCESS;
}

std::int32_t QtRegistry::RegQueryValueExA(HKEY key, const std::string& valueName,
                                          std::int32_t /*reserved*/, std::int32_t& type, char* data,
                                          std::int32_t& dataSize) {
    auto handle = open_.find(key);
    if (handle == open_.end()) return ERROR_INVALID_HANDLE;
    if (!SameName(valueName, kSysInfoValue)) return ERROR_FILE_NOT_FOUND;

    const std::string& path = handle->second;
    const auto size = static_cast<std::int32_t>(path.size() + 1);  // with its terminating NUL
    type = REG_SZ;
    if (data == nullptr) {
        dataSize = size;
        return ERROR_SUCCESS;
    }
    // "/usr/bin/kinfocenter" has 20 characters, so size is 21: a buffer of 20 is left untouched
    // and dataSize comes back as 21, enough for a second call.
    if (size > dataSize) {
        dataSize = size;
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, path.c_str(), path.size() + 1);
    dataSize = size;
    return ERROR_SUCCESS;
}

std::int32_t QtRegistry::RegCloseKey(HKEY key) {
    return open_.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

}  // namespace ostrevane
