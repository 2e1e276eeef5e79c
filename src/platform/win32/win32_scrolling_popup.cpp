/*
 * Shows a menu-like popup whose rows scroll when they do not fit the screen, and returns the id of
 * the chosen row. The constructor measures the rows and fixes the popup's size and place; Run then
 * makes the window and pumps messages until Close clears open_. Input arrives through
 * HandleMessage, which changes the visible range shown_ or the selection selected_, and each
 * change asks for a repaint. Painting and hit testing both start from RowTop and RowHeight, so
 * what is drawn and what is clicked agree.
 */
#include "platform/win32/win32_scrolling_popup.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

namespace ostrevane {

namespace {

constexpr char kSeparator[] = "-";
// How often a hovered scroll arrow moves the rows by one.
constexpr UINT kArrowTickMs = 50;
constexpr UINT_PTR kArrowTimer = 1;

unsigned char Upper(unsigned char c) {
    char text[1] = {static_cast<char>(c)};
    CharUpperBuffA(text, 1);
    return static_cast<unsigned char>(text[0]);
}

// The access key a caption marks with "&", upper case; 0 for none ("&&" shows an ampersand).
char32_t AccessKeyOf(std::string_view caption) {
    for (std::size_t i = 0; i < caption.size() && caption[i] != '\0'; ++i) {
        // A lead byte and its trail byte are passed over together, so the trail byte is not read
        // as a character of its own.
        if (IsDBCSLeadByte(static_cast<BYTE>(caption[i]))) {
            ++i;
            continue;
        }
        if (caption[i] != '&') continue;
        if (i + 1 >= caption.size() || caption[i + 1] == '\0') return 0;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        // For "Save && E&xit" the doubled mark is skipped and the result is X.
        return Upper(static_cast<unsigned char>(caption[i + 1]));
    }
    return 0;
}

// The width of a caption as the sum of its characters' advances, each byte's looked up in a
// table: no kerning, so only an estimate, but it costs no call to the system per row. It picks
// out the rows that may be the widest.
class TextWidthEstimate {
public:
    TextWidthEstimate(HDC context, HFONT font) {
        const HGDIOBJ old = SelectObject(context, font);
        std::array<INT, 256> widths{};
        // If the widths cannot be read the advances stay zero, and the estimates no longer tell
        // single-byte captions apart.
        if (GetCharWidth32A(context, 0, 255, widths.data())) {
            std::copy(widths.begin(), widths.end(), advances_.begin());
        }
        TEXTMETRICA metrics{};
        if (GetTextMetricsA(context, &metrics)) widest_ = metrics.tmMaxCharWidth;
        SelectObject(context, old);
    }
    int Width(std::string_view caption) const {
        int width = 0;
        for (std::size_t i = 0; i < caption.size() && caption[i] != '\0'; ++i) {
            const auto c = static_cast<unsigned char>(caption[i]);
            if (IsDBCSLeadByte(c)) {
                // The table has no entry for a two-byte character, so it counts as the font's
                // widest one.
                width += widest_;
                ++i;
            } else if (c == '&' && i + 1 < caption.size() && caption[i + 1] != '&') {
                continue;  // an access-key mark takes no room
            } else {
                // "&&" is drawn as one ampersand: the second byte is skipped and one advance is
                // added.
                if (c == '&') ++i;
                width += advances_[c];
            }
        }
        return width;
    }

private:
    std::array<int, 256> advances_{};
    int widest_ = 0;
};

// DT_CALCRECT only fills in the box and draws nothing. The "&" marks are treated as in Paint,
// which also calls DrawTextA without DT_NOPREFIX, so the measured width matches the drawn text.
int TextWidth(HDC context, HFONT font, const std::string& text) {
    const HGDIOBJ old = SelectObject(context, font);
    RECT box{};
    DrawTextA(context, text.data(), static_cast<int>(text.size()), &box,
              DT_CALCRECT | DT_SINGLELINE);
    SelectObject(context, old);
    return box.right - box.left;
}

// The system's menu font, its bold face and the sizes of rows drawn in it.
struct PopupLook {
    PopupLook() {
        font = SystemMenuFont();
        LOGFONTA bold{};
        if (font && GetObjectA(font, sizeof bold, &bold)) {
            bold.lfWeight = FW_BOLD;
            boldFont = CreateFontIndirectA(&bold);
        }
        // Without a bold face the default row is drawn in the normal font.
        if (!boldFont) boldFont = font;
        const HDC context = CreateCompatibleDC(nullptr);
        const HGDIOBJ old = SelectObject(context, font);
        TEXTMETRICA text{};
        GetTextMetricsA(context, &text);
        SelectObject(context, old);
        if (context) DeleteDC(context);
        const int menuSize = GetSystemMetrics(SM_CYMENUSIZE);
        // With a text height of 15, no leading and a system menu size of 19, a row is 19 high, a
        // separator 9 and a scroll arrow 12.
        itemHeight = std::max<int>(text.tmHeight + text.tmExternalLeading + 4, menuSize);
        separatorHeight = std::max(4, menuSize / 2);
        arrowHeight = std::max(8, itemHeight * 2 / 3);
        margin = std::max<int>(GetSystemMetrics(SM_CXMENUCHECK), 2 * text.tmAveCharWidth);
        frame = GetSystemMetrics(SM_CXBORDER);
    }
    HFONT font = nullptr;
    HFONT boldFont = nullptr;
    int itemHeight = 0;
    int separatorHeight = 0;
    int arrowHeight = 0;
    int margin = 0;
    int frame = 0;
};

const PopupLook& Look() {
    // Built on the first call and kept until the program ends; popups copy the font handles and do
    // not delete them.
    static const PopupLook look;
    return look;
}

}  // namespace

// Calling this ahead of time moves the font and metric lookups out of the first popup's opening.
void Win32ScrollingPopup::PrepareLook() { Look(); }

Win32ScrollingPopup::Win32ScrollingPopup(std::shared_ptr<const PopupEntries> rows, int defaultRow,
                                         int x, int y)
    : rows_(std::move(rows)),
      default_(defaultRow),
      font_(Look().font),
      boldFont_(Look().boldFont),
      itemHeight_(Look().itemHeight),
      separatorHeight_(Look().separatorHeight),
      arrowHeight_(Look().arrowHeight),
      margin_(Look().margin),
      frame_(Look().frame) {
    // The work area must be known before the layout is asked for, since RowsSpace is computed from
    // it, and the width before Place, which aligns and clamps with it.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoA(MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST), &monitor)) {
        workLeft_ = monitor.rcWork.left;
        workTop_ = monitor.rcWork.top;
        workRight_ = monitor.rcWork.right;
        workBottom_ = monitor.rcWork.bottom;
    } else {
        workRight_ = GetSystemMetrics(SM_CXSCREEN);
        workBottom_ = GetSystemMetrics(SM_CYSCREEN);
    }
    // With a frame of 1, margins of 15 and a widest text of 120 the popup is 152 wide; Paint takes
    // the same margins off again and has 120 left for the text.
    width_ = 2 * frame_ + 2 * margin_ + WidestRowWidth();
    shown_ = Layout().From(0);
    Place(x, y);
}

Win32ScrollingPopup::~Win32ScrollingPopup() {
    if (window_) {
        // Run clears window_ before it returns, so this matters when Run was left early, as by an
        // exception. The handler is detached first so that the messages DestroyWindow sends do not
        // reach an object being destroyed.
        SetWindowHandler(window_, nullptr);
        DestroyWindow(window_);
    }
}

PopupRowLayout Win32ScrollingPopup::Layout() const {
    // The callbacks hold this, so a layout must not outlive the popup.
    return PopupRowLayout(
        RowCount(), [this](int row) { return RowHeight(row); },
        [this](bool above, bool below) { return RowsSpace(above, below); });
}

int Win32ScrollingPopup::RowHeight(int row) const {
    return Selectable(row) ? itemHeight_ : separatorHeight_;
}

// The height left for rows once the frame and the arrows in use are taken off: a work area of 1040
// with a frame of 1 and two arrows of 12 leaves 1014.
int Win32ScrollingPopup::RowsSpace(bool arrowAbove, bool arrowBelow) const {
    return workBottom_ - workTop_ - 2 * frame_ - (arrowAbove ? arrowHeight_ : 0) -
           (arrowBelow ? arrowHeight_ : 0);
}

// A caption of exactly "-" is a separator. This one test also decides the row's height, how it is
// drawn and whether it can be chosen.
bool Win32ScrollingPopup::Selectable(int row) const { return rows_->Caption(row) != kSeparator; }

// The widest row's text as it is drawn: the rows whose estimate is highest are measured. The
// text of a row that turns out wider still is cut with "..." where it is drawn.
int Win32ScrollingPopup::WidestRowWidth() const {
    const HDC context = CreateCompatibleDC(nullptr);
    const TextWidthEstimate normal(context, font_);
    const TextWidthEstimate bold(context, boldFont_);
    std::vector<std::pair<int, int>> estimates;  // width, row
    estimates.reserve(rows_->Size());
    for (int row = 0; row < RowCount(); ++row) {
        if (!Selectable(row)) continue;
        // The default row is drawn bold, so it is estimated and measured in the bold font.
        const TextWidthEstimate& estimate = row == default_ ? bold : normal;
        estimates.emplace_back(estimate.Width(rows_->Caption(row)), row);
    }
    int widest = 0;
    for (const int row : WidestCandidates(std::move(estimates))) {
        widest = std::max(widest, TextWidth(context, row == default_ ? boldFont_ : font_,
                                            MenuItemText(std::string(rows_->Caption(row)))));
    }
    if (context) DeleteDC(context);
    return widest;
}

// At the pointer, on its screen: as tall as the work area when the rows do not all fit,
// else below the pointer or, where there is no room, above it.
void Win32ScrollingPopup::Place(int x, int y) {
    if (AllFit()) {
        int used = 0;
        for (int row = 0; row < RowCount(); ++row) used += RowHeight(row);
        height_ = used + 2 * frame_;
        // With the work area ending at 1040, a popup 200 high opened at y 1000 would end at 1200,
        // so it goes above, at 800.
        top_ = y + height_ > workBottom_ ? y - height_ : y;
    } else {
        height_ = workBottom_ - workTop_;
        top_ = workTop_;
    }
    // When there is no room above either, the popup starts at the top of the work area.
    top_ = std::max(workTop_, top_);
    // A nonzero setting means menus open to the left of the pointer.
    left_ = GetSystemMetrics(SM_MENUDROPALIGNMENT) ? x - width_ : x;
    // The left limit is applied last, so a popup wider than the work area still shows the start of
    // its rows.
    left_ = std::max(workLeft_, std::min(left_, workRight_ - width_));
}

// Blocks in a message loop of its own until the popup closes. Returns 0 when the window cannot be
// made or nothing is chosen.
std::uint16_t Win32ScrollingPopup::Run(::HWND owner) {
    window_ = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kPopupClass, "Ostrevane popup",
                              WS_POPUP | WS_BORDER, left_, top_, width_, height_, owner, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    if (!window_) return 0;
    SetWindowHandler(window_, this);
    // Set before the window is shown, because showing, focusing and capturing send messages at
    // once and Close does nothing while open_ is false.
    open_ = true;
    chosen_ = 0;
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    SetFocus(window_);
    // With the capture, clicks on the program's other windows come here too, which is how a click
    // outside closes the popup.
    SetCapture(window_);
    UpdateWindow(window_);
    if (Opened) Opened(window_);
    // The keys typed anywhere in the program are the popup's while it is open, as a menu's are.
    MSG message;
    while (open_) {
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0) {
            // The quit message was meant for the program's outer loop, so it is posted again for
            // that loop to see.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (got < 0) break;
        // The range also covers WM_CHAR and WM_SYSCHAR, so the characters made by TranslateMessage
        // are redirected as well.
        if (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST) {
            message.hwnd = window_;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    open_ = false;
    // Releasing the capture and destroying the window send further messages. Clearing window_ and
    // detaching the handler first keeps them away from this object.
    const ::HWND window = std::exchange(window_, nullptr);
    SetWindowHandler(window, nullptr);
    KillTimer(window, kArrowTimer);
    if (GetCapture() == window) ReleaseCapture();
    DestroyWindow(window);
    return chosen_;
}

// In client coordinates. With row 3 first, an arrow of 12 and rows of 19, row 5 starts at 12 + 38
// = 50.
int Win32ScrollingPopup::RowTop(int row) const {
    int y = shown_.first > 0 ? arrowHeight_ : 0;
    for (int r = shown_.first; r < row && r <= shown_.last; ++r) y += RowHeight(r);
    return y;
}

void Win32ScrollingPopup::ShowRows(RowWindow window) {
    if (window == shown_) return;
    shown_ = window;
    // No background erase is asked for, since Paint fills the whole client area.
    if (window_) InvalidateRect(window_, nullptr, FALSE);
}

void Win32ScrollingPopup::Select(int row) {
    if (row == selected_) return;
    selected_ = row;
    if (window_) InvalidateRect(window_, nullptr, FALSE);
}

void Win32ScrollingPopup::Close(std::uint16_t chosen) {
    // The first call wins: losing the capture or the activation afterwards cannot replace a chosen
    // id with 0. The window itself is destroyed by Run.
    if (!open_) return;
    chosen_ = chosen;
    open_ = false;
    if (window_) KillTimer(window_, kArrowTimer);
}

void Win32ScrollingPopup::ChooseSelected() {
    // With nothing selected, or a separator, the popup stays open.
    if (selected_ >= 0 && Selectable(selected_)) {
        Close(rows_->Id(selected_));
    }
}

void Win32ScrollingPopup::Key(unsigned virtualKey) {
    PopupKey key;
    switch (virtualKey) {
        case VK_UP:
            key = PopupKey::Up;
            break;
        case VK_DOWN:
            key = PopupKey::Down;
            break;
        case VK_PRIOR:
            key = PopupKey::PageUp;
            break;
        case VK_NEXT:
            key = PopupKey::PageDown;
            break;
        case VK_HOME:
            key = PopupKey::Home;
            break;
        case VK_END:
            key = PopupKey::End;
            break;
        case VK_RETURN:
            ChooseSelected();
            return;
        case VK_ESCAPE:
            Close(0);
            return;
        default:
            return;
    }
    const PopupSelection moved = MoveSelection(
        Layout(), shown_, selected_, key, [this](int row) { return Selectable(row); }, true);
    ShowRows(moved.window);
    // A negative row leaves the selection as it was, though the visible rows may have moved.
    if (moved.row >= 0) Select(moved.row);
}

// An access key goes to its row wherever it is in the list: the only row with it is chosen,
// several are selected in turn.
void Win32ScrollingPopup::AccessKey(unsigned char typed) {
    // Enter and Escape also arrive as control characters after Key has handled their key-down
    // messages; they are dropped here.
    if (typed < ' ') return;
    const AccessKeyMatch match = FindAccessKey(
        RowCount(), [this](int row) { return AccessKeyOf(rows_->Caption(row)); }, Upper(typed),
        selected_);
    if (match.row < 0) return;
    // The row may be scrolled out of sight, so it is brought into view before it is selected.
    if (match.row < shown_.first || match.row > shown_.last) ShowRows(Layout().Around(match.row));
    Select(match.row);
    if (match.unique) ChooseSelected();
}

void Win32ScrollingPopup::Scroll(Arrow arrow) {
    const RowWindow next = Layout().Scrolled(shown_, arrow == Arrow::Up ? -1 : 1);
    // At either end of the list the range cannot move, so the timer stops instead of ticking for
    // nothing.
    if (arrow == Arrow::None || next == shown_) {
        if (window_) KillTimer(window_, kArrowTimer);
        return;
    }
    ShowRows(next);
}

Win32ScrollingPopup::Arrow Win32ScrollingPopup::ArrowAt(int y) const {
    // With a height of 1040 and a frame of 1 the client area is 1038 high, so an arrow of 12 takes
    // y from 1026 on. An arrow counts only while rows are hidden on its side.
    const int clientHeight = height_ - 2 * frame_;
    if (shown_.first > 0 && y < arrowHeight_) return Arrow::Up;
    if (shown_.last < RowCount() - 1 && y >= clientHeight - arrowHeight_) {
        return Arrow::Down;
    }
    return Arrow::None;
}

int Win32ScrollingPopup::RowAt(int y) const {
    if (ArrowAt(y) != Arrow::None) return -1;
    int top = RowTop(shown_.first);
    for (int row = shown_.first; row <= shown_.last; ++row) {
        const int bottom = top + RowHeight(row);
        if (y >= top && y < bottom) return row;
        top = bottom;
    }
    // Whole rows need not fill the space, so a gap can remain below the last one.
    return -1;
}

void Win32ScrollingPopup::MouseMoved(int x, int y) {
    const bool inside = x >= 0 && y >= 0 && x < width_ - 2 * frame_ && y < height_ - 2 * frame_;
    const Arrow arrow = inside ? ArrowAt(y) : Arrow::None;
    if (arrow != Arrow::None) {
        // The timer is set only on entering an arrow. Setting it again restarts the wait, so doing
        // that on every move would hold the scrolling back while the mouse moves.
        if (hovered_ != arrow) SetTimer(window_, kArrowTimer, kArrowTickMs, nullptr);
        hovered_ = arrow;
        return;
    }
    if (hovered_ != Arrow::None) KillTimer(window_, kArrowTimer);
    hovered_ = Arrow::None;
    // Leaving the popup keeps the selection, while moving onto a separator or a gap clears it.
    if (!inside) return;
    const int row = RowAt(y);
    Select(row >= 0 && Selectable(row) ? row : -1);
}

std::intptr_t Win32ScrollingPopup::HandleMessage(unsigned message, std::uintptr_t wParam,
                                                 std::intptr_t lParam) {
    // The casts to short keep the sign: under the capture a point left of or above the popup has
    // negative coordinates, and 0xFFFB must read as -5.
    const int x = static_cast<short>(LOWORD(lParam));
    const int y = static_cast<short>(HIWORD(lParam));
    const bool inside = x >= 0 && y >= 0 && x < width_ - 2 * frame_ && y < height_ - 2 * frame_;
    switch (message) {
        case WM_PAINT:
            Paint();
            return 0;
        case WM_ERASEBKGND:
            // Reports the background as erased; Paint fills it, which avoids flicker.
            return 1;
        case WM_MOUSEMOVE:
            MouseMoved(x, y);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            // A press inside does nothing yet: the row is chosen when the button is released over
            // it.
            if (!inside) Close(0);
            return 0;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            if (inside) {
                const int row = RowAt(y);
                if (row >= 0 && Selectable(row)) {
                    Select(row);
                    ChooseSelected();
                }
            }
            return 0;
        case WM_MOUSEWHEEL:
            // Small wheel steps add up: three of 40 make one WHEEL_DELTA of 120 and scroll one
            // row. A remainder is kept for the next message.
            wheel_ += static_cast<short>(HIWORD(wParam));
            for (; wheel_ >= WHEEL_DELTA; wheel_ -= WHEEL_DELTA) Scroll(Arrow::Up);
            for (; wheel_ <= -WHEEL_DELTA; wheel_ += WHEEL_DELTA) Scroll(Arrow::Down);
            return 0;
        case WM_TIMER:
            if (wParam == kArrowTimer) Scroll(hovered_);
            return 0;
        case WM_KEYDOWN:
            Key(static_cast<unsigned>(wParam));
            return 0;
        case WM_CHAR:
        case WM_SYSCHAR:
            AccessKey(static_cast<unsigned char>(wParam));
            return 0;
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            // Swallowed so that Alt and F10 do not start the system's menu handling. Alt with a
            // letter still reaches AccessKey, as TranslateMessage makes its WM_SYSCHAR before this
            // message is dispatched.
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) Close(0);
            return 0;
        case WM_CANCELMODE:
            Close(0);
            return 0;
        case WM_CAPTURECHANGED:
            // lParam is the window gaining the capture, so taking it again for this window is not
            // a loss.
            if (reinterpret_cast<::HWND>(lParam) != window_) Close(0);
            return 0;
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        default:
            return DefWindowProcA(window_, message, wParam, lParam);
    }
}

void Win32ScrollingPopup::Paint() {
    PAINTSTRUCT paint;
    const HDC context = BeginPaint(window_, &paint);
    RECT client{};
    GetClientRect(window_, &client);
    FillRect(context, &client, GetSysColorBrush(COLOR_MENU));
    // Otherwise the text would paint its own background over the highlight.
    SetBkMode(context, TRANSPARENT);
    const int width = client.right;
    const auto arrow = [&](int top, bool up) {
        const int middle = width / 2;
        const int half = std::max(2, arrowHeight_ / 4);
        const int centre = top + arrowHeight_ / 2;
        // With an arrow height of 12, half is 3 and the centre is 6 below top; an up arrow then
        // has its base at centre + 1 and its tip at centre - 2.
        const POINT points[3] = {{middle - half, up ? centre + half / 2 : centre - half / 2},
                                 {middle + half, up ? centre + half / 2 : centre - half / 2},
                                 {middle, up ? centre - half / 2 - 1 : centre + half / 2 + 1}};
        // System color brushes and stock pens belong to the system, so they are deselected but not
        // deleted.
        const HGDIOBJ oldBrush = SelectObject(context, GetSysColorBrush(COLOR_MENUTEXT));
        const HGDIOBJ oldPen = SelectObject(context, GetStockObject(NULL_PEN));
        Polygon(context, points, 3);
        SelectObject(context, oldPen);
        SelectObject(context, oldBrush);
    };
    if (shown_.first > 0) arrow(0, true);
    const HGDIOBJ oldFont = SelectObject(context, font_);
    int top = RowTop(shown_.first);
    for (int row = shown_.first; row <= shown_.last; ++row) {
        const int height = RowHeight(row);
        if (!Selectable(row)) {
            // Only the top edge of this box is drawn: in a separator 9 high the line starts 3
            // below the row's top.
            RECT line{margin_ / 2, top + height / 2 - 1, width - margin_ / 2, top + height / 2 + 1};
            DrawEdge(context, &line, EDGE_ETCHED, BF_TOP);
        } else {
            RECT box{0, top, width, top + height};
            if (row == selected_) FillRect(context, &box, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(context,
                         GetSysColor(row == selected_ ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
            SelectObject(context, row == default_ ? boldFont_ : font_);
            const std::string text = MenuItemText(std::string(rows_->Caption(row)));
            RECT textBox{margin_, top, width - margin_, top + height};
            DrawTextA(context, text.data(), static_cast<int>(text.size()), &textBox,
                      DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS);
        }
        top += height;
    }
    // The rows switch between the two fonts without saving, so the font from before the first row
    // is put back here.
    SelectObject(context, oldFont);
    // Drawn in the same strip at the bottom that ArrowAt tests.
    if (shown_.last < RowCount() - 1) arrow(client.bottom - arrowHeight_, false);
    EndPaint(window_, &paint);
}

}  // namespace ostrevane
