#include "tray/icon_record.h"

#include <algorithm>
#include <string_view>

namespace ostrevane {
namespace {

constexpr std::uint32_t kRecordSize = 88;
constexpr std::uint32_t kIconId = 1;
constexpr std::string_view kTip = "Ostrevane";

}  // namespace

NOTIFYICONDATA MakeIconRecord(HWND pichook, HICON picture) {
    NOTIFYICONDATA record;
    record.cbSize = kRecordSize;
    record.hWnd = pichook;
    record.uID = kIconId;
    record.uFlags = NIF_MESSAGE + NIF_ICON + NIF_TIP;
    record.uCallbackMessage = WM_MOUSEMOVE;
    record.hIcon = picture;
    // A fixed-length text field: the tip and its NUL at the start, blanks after them.
    record.szTip.fill(' ');
    std::copy(kTip.begin(), kTip.end(), record.szTip.begin());
    record.szTip[kTip.size()] = '\0';
    return record;
}

void PrepareIconDelete(NOTIFYICONDATA& record, HWND pichook) {
    record.cbSize = kRecordSize;
    record.hWnd = pichook;
    record.uID = kIconId;
}

}  // namespace ostrevane
