/*
 * Filters rows by looking up each one's file information in the source model.
 */
#include "platform/qt/forms/qt_program_files_filter.h"

#include <QFileInfo>
#include <QFileSystemModel>

namespace ostrevane {

bool ProgramFilesFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    // With any other source model, every row is kept.
    if (!files) return true;
    const QFileInfo info = files->fileInfo(files->index(sourceRow, 0, sourceParent));
    // A folder the user may not enter is still listed.
    return info.isDir() || info.isExecutable();
}

}  // namespace ostrevane
