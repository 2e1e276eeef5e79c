#pragma once

#include <string>

namespace ostrevane {

class FileSystem;

// Keeping a list file the program could not load whole, before anything writes over it.
//
// The copy lies beside the list file as "<list>.bak". An existing copy is never overwritten:
// when "<list>.bak" already holds other bytes (or cannot be read), the next free name of
// "<list>.bak.1" ... "<list>.bak.99" is taken. A copy that already holds exactly the bytes to
// keep is used as it is, so starting the program again does not pile up copies of the same file.
// When every name is taken, keeping fails and the caller must not write over the original.
struct KeptCopy {
    bool ok = false;
    std::string path;   // where the original lies now (or would have gone)
    std::string error;  // why it could not be kept
};

// Writes `bytes`, the original contents of the list file, to the first fitting backup name.
KeptCopy KeepCopyOfListFile(FileSystem& files, const std::string& listPath,
                            const std::string& bytes);

// Moves a list file that cannot be read to the first free backup name (bytes unknown, so only a
// name that does not exist is taken). Renaming needs no read access, so nothing is lost.
KeptCopy MoveListFileAside(FileSystem& files, const std::string& listPath);

// The name MoveListFileAside would take now, for telling the user in advance.
std::string FreeBackupName(FileSystem& files, const std::string& listPath);

}  // namespace ostrevane
