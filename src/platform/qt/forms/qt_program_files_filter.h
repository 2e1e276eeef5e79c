#pragma once

#include <QSortFilterProxyModel>

namespace ostrevane {

// What a file dialog lists when asked for programs: folders to move through and files the user
// may run. QFileSystemModel's own permission filter cannot say this (with QDir::Executable it
// hides every readable entry), so the dialog's view goes through this proxy instead.
class ProgramFilesFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};

}  // namespace ostrevane
