/*
 * Tries each place a text can go until one takes all of it. A write that fails partway counts as a
 * failure, so the next place gets the text from its start.
 */
#include "platform/win32/win32_user_output.h"

#include <windows.h>

#include "platform/win32/win32_handles.h"
#include "runtime/app.h"

namespace ostrevane {
namespace {

// Adds a CR only where the LF has none before it, so "a\nb\r\n" becomes "a\r\nb\r\n" and text
// already converted stays the same.
std::string WithWindowsLineEnds(const std::string& text) {
    std::string converted;
    for (const char c : text) {
        if (c == '\n' && (converted.empty() || converted.back() != '\r')) converted += '\r';
        converted += c;
    }
    return converted;
}

// WriteFile may take fewer bytes than asked, so the loop goes on from `done`. A successful write
// of 0 bytes counts as failure, or the loop would never end.
bool WriteAll(::HANDLE handle, const std::string& text) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
    std::size_t done = 0;
    while (done < text.size()) {
        DWORD wrote = 0;
        if (!WriteFile(handle, text.data() + done, static_cast<DWORD>(text.size() - done), &wrote,
                       nullptr) ||
            wrote == 0) {
            return false;
        }
        done += wrote;
    }
    return true;
}

}  // namespace

void ShowCommandLineText(const std::string& text, bool isError) {
    const std::string lines = WithWindowsLineEnds(text);
    if (WriteAll(GetStdHandle(isError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE), lines)) return;
    // Started from a console without a redirection: a windowed program has no standard handles
    // but may write to its parent's console.
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        const UniqueHandle console = AdoptFileHandle(
            CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, 0, nullptr));
        // The leading line break keeps the text off the line where the parent's prompt may stand.
        const bool written = WriteAll(console.get(), "\r\n" + lines);
        FreeConsole();
        if (written) return;
    }
    MessageBoxA(nullptr, text.c_str(), BuiltInAppInfo().Title.c_str(),
                MB_OK | MB_SETFOREGROUND | (isError ? MB_ICONERROR : MB_ICONINFORMATION));
}

}  // namespace ostrevane
