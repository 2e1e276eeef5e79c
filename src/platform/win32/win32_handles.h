#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

namespace ostrevane {

// One owner per Win32 handle: each wrapper closes its handle exactly once, on every path. The
// Win32 types are named from the global namespace: the program's registry interface has an HKEY
// of its own.

struct KernelHandleCloser {
    void operator()(::HANDLE handle) const {
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
};
// A kernel object: a process, a thread or a file.
using UniqueHandle = std::unique_ptr<std::remove_pointer_t<::HANDLE>, KernelHandleCloser>;

struct RegistryKeyCloser {
    void operator()(::HKEY key) const { ::RegCloseKey(key); }
};
// An open registry key.
using UniqueRegistryKey = std::unique_ptr<std::remove_pointer_t<::HKEY>, RegistryKeyCloser>;

// A file handle from CreateFileA, which reports failure as INVALID_HANDLE_VALUE, not null.
inline UniqueHandle AdoptFileHandle(::HANDLE handle) {
    return UniqueHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

}  // namespace ostrevane
