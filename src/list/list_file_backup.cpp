/*
 * Finds a name beside the list file under which its contents can be kept, then copies there, moves
 * there or only tells the name. All three functions try the same names in the same order, so a
 * name told in advance fits a later move as long as those files do not change in between. Nothing
 * is remembered between calls.
 */
#include "list/list_file_backup.h"

#include "platform/file_system.h"

namespace ostrevane {

namespace {

constexpr int kMaxBackupNumber = 99;

// Number 0 adds no digits: "list" gives "list.bak", while 2 gives "list.bak.2".
std::string BackupName(const std::string& listPath, int number) {
    std::string name = listPath + ".bak";
    if (number > 0) (name += '.') += std::to_string(number);
    return name;
}

KeptCopy NoNameLeft(const std::string& listPath) {
    return {false, BackupName(listPath, 0),
            "every backup name from '" + BackupName(listPath, 0) + "' to '" +
                BackupName(listPath, kMaxBackupNumber) + "' is taken"};
}

}  // namespace

KeptCopy KeepCopyOfListFile(FileSystem& files, const std::string& listPath,
                            const std::string& bytes) {
    for (int number = 0; number <= kMaxBackupNumber; ++number) {
        const std::string name = BackupName(listPath, number);
        if (files.Exists(name)) {
            // A larger file cannot hold the same bytes; it is not read.
            const FileSystem::ReadResult existing = files.ReadFile(name, bytes.size());
            // The status is tested too, so a failed read never counts as a match, even when
            // `bytes` is empty.
            if (existing.status == FileSystem::ReadStatus::Ok && existing.bytes == bytes) {
                return {true, name, {}};
            }
            continue;
        }
        // The copy is as private as the list: its lines may name secrets in their paths.
        const FileSystem::WriteResult written = files.WriteCopyAtomically(name, bytes, listPath);
        // A failed write ends the search; later numbers are not tried.
        if (!written.ok) return {false, name, written.error};
        return {true, name, {}};
    }
    return NoNameLeft(listPath);
}

KeptCopy MoveListFileAside(FileSystem& files, const std::string& listPath) {
    for (int number = 0; number <= kMaxBackupNumber; ++number) {
        const std::string name = BackupName(listPath, number);
        if (files.Exists(name)) continue;
        const FileSystem::WriteResult moved = files.MoveFile(listPath, name);
        if (!moved.ok) return {false, name, moved.error};
        return {true, name, {}};
    }
    return NoNameLeft(listPath);
}

std::string FreeBackupName(FileSystem& files, const std::string& listPath) {
    for (int number = 0; number <= kMaxBackupNumber; ++number) {
        const std::string name = BackupName(listPath, number);
        if (!files.Exists(name)) return name;
    }
    // With all 100 names taken, this is the same path MoveListFileAside reports with its failure.
    return BackupName(listPath, 0);
}

}  // namespace ostrevane
