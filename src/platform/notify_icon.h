#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ostrevane {

// Messages and flags of the notification-area call.
constexpr std::uint32_t NIM_ADD = 0;
constexpr std::uint32_t NIM_DELETE = 2;
constexpr std::uint32_t NIF_MESSAGE = 1;
constexpr std::uint32_t NIF_ICON = 2;
constexpr std::uint32_t NIF_TIP = 4;
constexpr std::uint32_t WM_MOUSEMOVE = 512;

// Window and icon handles are 32-bit numbers that the platform layer hands out.
using HWND = std::uint32_t;
using HICON = std::uint32_t;

// The icon record in its first, 88-byte ANSI form: six 32-bit fields and a 64-character tip.
struct NOTIFYICONDATA {
    std::uint32_t cbSize = 0;
    HWND hWnd = 0;
    std::uint32_t uID = 0;
    std::uint32_t uFlags = 0;
    std::uint32_t uCallbackMessage = 0;
    HICON hIcon = 0;
    std::array<char, 64> szTip{};
};
static_assert(sizeof(NOTIFYICONDATA) == 88);
static_assert(offsetof(NOTIFYICONDATA, hWnd) == 4);
static_assert(offsetof(NOTIFYICONDATA, uID) == 8);
static_assert(offsetof(NOTIFYICONDATA, uFlags) == 12);
static_assert(offsetof(NOTIFYICONDATA, uCallbackMessage) == 16);
static_assert(offsetof(NOTIFYICONDATA, hIcon) == 20);
static_assert(offsetof(NOTIFYICONDATA, szTip) == 24);

// The notification area of the desktop. The icon that `hWnd` and `uID` name is added or
// deleted; its callbacks reach the window `hWnd` as the record's callback message.
class NotifyIcons {
public:
    virtual ~NotifyIcons() = default;
    // Returns nonzero when the desktop took the request.
    virtual std::int32_t Shell_NotifyIconA(std::uint32_t dwMessage, const NOTIFYICONDATA& data) = 0;
};

}  // namespace ostrevane
