#include "platform/win32/win32_file_system.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "platform/win32/win32_error_text.h"
#include "platform/win32/win32_handles.h"

// <windows.h> names MoveFileA as MoveFile; here MoveFile is the interface's own operation.
#undef MoveFile

namespace ostrevane {

namespace {

bool IsMissing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

FileSystem::WriteResult LastErrorResult() { return {false, Win32ErrorText(GetLastError())}; }

// The folder a path is in, for the temporary file that is moved over it: "." for a bare name.
std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of("\\/");
    if (slash == std::string::npos) return ".";
    if (slash == 0 || (slash == 2 && path[1] == ':')) return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

// A temporary file that is deleted unless it has been moved into place.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (!moved_) DeleteFileA(path_.c_str());
    }
    const std::string& Path() const { return path_; }
    void MarkMoved() { moved_ = true; }

private:
    std::string path_;
    bool moved_ = false;
};

}  // namespace

FileSystem::ReadResult Win32FileSystem::ReadFile(const std::string& path, std::uint64_t maxBytes) {
    // A folder cannot be opened this way and is reported as unreadable, not as missing: a
    // missing file is a first run, and a list that is only out of reach must not be taken for
    // one.
    const UniqueHandle file = AdoptFileHandle(CreateFileA(
        path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD error = GetLastError();
        return {IsMissing(error) ? ReadStatus::Missing : ReadStatus::Unreadable,
                {},
                Win32ErrorText(error),
                0};
    }
    // A device or a pipe by that name (CON, NUL, \\.\pipe\...) is never read: it may never end.
    if (GetFileType(file.get()) != FILE_TYPE_DISK) {
        return {ReadStatus::Unreadable, {}, "it is not a regular file", 0};
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) {
        return {ReadStatus::Unreadable, {}, Win32ErrorText(GetLastError()), 0};
    }
    const auto expected = static_cast<std::uint64_t>(size.QuadPart);
    if (expected > maxBytes) return {ReadStatus::TooLarge, {}, {}, expected};
    ReadResult result{ReadStatus::Ok, {}, {}, 0};
    result.bytes.reserve(static_cast<std::size_t>(expected));
    // Read to the end, so a file that grew meanwhile is read whole, as long as it stays in bounds.
    char chunk[64 * 1024];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr)) {
            return {ReadStatus::Unreadable, {}, Win32ErrorText(GetLastError()), 0};
        }
        if (got == 0) break;
        if (result.bytes.size() + got > maxBytes) {
            return {ReadStatus::TooLarge, {}, {}, result.bytes.size() + got};
        }
        result.bytes.append(chunk, got);
    }
    return result;
}

FileSystem::WriteResult Win32FileSystem::WriteFileAtomically(const std::string& path,
                                                             const std::string& bytes) {
    // Windows refuses to move a file over a read-only one, but Wine replaces it and drops the
    // mark: the mark is checked here, so a read-only list is kept on both.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return {false, "the file is read-only"};
    }
    // The new file is made in the target's folder, so the move is a rename on one disk.
    char temporaryPath[MAX_PATH];
    if (GetTempFileNameA(FolderOf(path).c_str(), "ost", 0, temporaryPath) == 0) {
        return LastErrorResult();
    }
    TemporaryFile temporary(temporaryPath);
    {
        const UniqueHandle file =
            AdoptFileHandle(CreateFileA(temporary.Path().c_str(), GENERIC_WRITE, 0, nullptr,
                                        TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return LastErrorResult();
        std::size_t written = 0;
        while (written < bytes.size()) {
            const auto part = static_cast<DWORD>(
                std::min<std::size_t>(bytes.size() - written, std::numeric_limits<DWORD>::max()));
            DWORD wrote = 0;
            if (!WriteFile(file.get(), bytes.data() + written, part, &wrote, nullptr)) {
                return LastErrorResult();
            }
            if (wrote == 0) return {false, "the disk took none of the bytes"};
            written += wrote;
        }
        if (!FlushFileBuffers(file.get())) return LastErrorResult();
    }
    if (!MoveFileExA(temporary.Path().c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return LastErrorResult();
    }
    temporary.MarkMoved();
    return {true, {}};
}

// A new file takes its access from the folder it is made in, as every save of the list does;
// the copy lies in the original's folder.
FileSystem::WriteResult Win32FileSystem::WriteCopyAtomically(const std::string& path,
                                                             const std::string& bytes,
                                                             const std::string& /*original*/) {
    return WriteFileAtomically(path, bytes);
}

bool Win32FileSystem::RemoveFile(const std::string& path) {
    return DeleteFileA(path.c_str()) || IsMissing(GetLastError());
}

bool Win32FileSystem::Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

FileSystem::WriteResult Win32FileSystem::MoveFile(const std::string& from, const std::string& to) {
    // Without MOVEFILE_REPLACE_EXISTING the move itself refuses a name that is taken.
    if (MoveFileExA(from.c_str(), to.c_str(), 0)) return {true, {}};
    return LastErrorResult();
}

}  // namespace ostrevane
