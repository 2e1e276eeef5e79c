// The first-run set-up: what LoadList does when it finds no list file.

#include <cstdint>

#include "list/list_file.h"
#include "list/module1.h"
#include "platform/windows_folder.h"
#include "runtime/runtime_error.h"

namespace ostrevane {

namespace {

const Entry kSampleEntry{"SampleProg", "path", 0};

constexpr std::uint32_t kWinDirBufferSize = 255;

}  // namespace

std::string Module1::GetWinDir() {
    std::string buffer(kWinDirBufferSize, '\0');
    const std::uint32_t length =
        services_.windowsFolder.GetWindowsDirectoryA(buffer.data(), kWinDirBufferSize);
    // A failed call returns 0; a folder too long for the buffer returns the size it would need
    // (more than 255) and leaves the buffer without a path. Either way there is no folder to
    // build on: the text is empty, with no backslash added, so that no shortcut path is made up
    // from a root folder or a cut-off name. The set-up then copies no shortcut.
    if (length == 0 || length > kWinDirBufferSize) return {};
    buffer.resize(length);
    if (buffer.back() != '\\') buffer += '\\';  // a drive's root already ends with one
    return buffer;
}

void Module1::RunFirstRunSetUp() {
    // No file is held open between operations, so there is nothing to close first.
    std::string record;
    AppendListRecord(record, kSampleEntry);
    // A failure is told after the shortcut's copy: nothing is written once a box has opened.
    std::string failure;
    const bool written = TryWriteListFile(record, failure);

    WithErrorTrap(
        [this] {
            const std::string sourceFolder = GetWinDir();
            const std::string targetFolder = GetWinDir();
            if (sourceFolder.empty() || targetFolder.empty()) return;
            services_.windowsFolder.FileCopy(sourceFolder + kProgramShortcut,
                                             targetFolder + kStartUpShortcut);
        },
        [](int) {
            // No shortcut to copy (the program was never installed) or a copy that failed: the
            // list file is already written, so the next start does not try again. Nothing is
            // shown; the program simply does not start at login.
        });

    if (written) {
        // A file that has gone missing again does not start the set-up a second time.
        ReadListFile();
    } else {
        // The folder refused the file; the sample is kept in memory.
        programs_ = ProgramList({kSampleEntry});
        WarnCannotSave(failure);
    }
}

}  // namespace ostrevane
