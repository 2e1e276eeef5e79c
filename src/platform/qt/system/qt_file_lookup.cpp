/*
 * Turns a path into its last component when a file is there, and into an empty string otherwise.
 */
#include "platform/qt/system/qt_file_lookup.h"

#include <QFileInfo>
#include <QString>

namespace ostrevane {

std::string QtFileLookup::Dir(const std::string& path) {
    if (path.empty()) return {};
    const QFileInfo info(QString::fromLocal8Bit(path.c_str()));
    if (!info.isFile()) return {};
    return info.fileName().toLocal8Bit().toStdString();
}

}  // namespace ostrevane
