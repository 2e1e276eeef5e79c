#include "platform/win32/win32_controls.h"

#include <windows.h>

#include <commdlg.h>

#include <vector>

namespace ostrevane {

namespace {

constexpr std::size_t kLongestShownName = 255;
constexpr char kEllipsis[] = "...";

std::string WindowText(HWND window) {
    const int length = GetWindowTextLengthA(window);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const int copied = GetWindowTextA(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

// What a window shows of these bytes: the text ends at the first NUL.
std::string UpToNul(const std::string& text) { return text.substr(0, text.find('\0')); }

}  // namespace

std::string ShownName(const std::string& name) {
    const std::string text = UpToNul(name);
    if (text.size() <= kLongestShownName) return text;
    // Cut between characters: in a double-byte code page a lead byte stays with its trail byte.
    const std::size_t room = kLongestShownName - (sizeof kEllipsis - 1);
    const char* const begin = text.c_str();
    const char* end = begin;
    for (;;) {
        const char* next = CharNextA(end);
        if (next == end || static_cast<std::size_t>(next - begin) > room) break;
        end = next;
    }
    return std::string(begin, end) + kEllipsis;
}

std::string CommonDialogFilter(const std::string& filter) {
    if (filter.empty()) return {};
    std::string parts = filter;
    for (char& c : parts) {
        if (c == '|') c = '\0';
    }
    parts.push_back('\0');
    parts.push_back('\0');
    return parts;
}

Win32Label::Win32Label(Win32FormsRuntime& runtime, HWND window, const LabelSpec& design,
                       std::pair<int, int> origin)
    : runtime_(runtime),
      window_(window),
      face_(design.font),
      font_(runtime.Font(design.font)),
      autoSize_(design.autoSize),
      wordWrap_(design.wordWrap),
      alignment_(design.alignment),
      foreColor_(design.foreColor),
      origin_(origin),
      left_(static_cast<float>(design.rect.left)),
      top_(static_cast<float>(design.rect.top)),
      width_(runtime.ToPixels(static_cast<float>(design.rect.width))),
      height_(runtime.ToPixels(static_cast<float>(design.rect.height))) {
    SendMessageA(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_->Handle()), FALSE);
    FitToText();
}

std::string Win32Label::Caption() const { return WindowText(window_); }

void Win32Label::SetCaption(const std::string& caption) {
    SetWindowTextA(window_, caption.c_str());
    FitToText();
}

void Win32Label::SetLeft(float twips) {
    left_ = twips;
    Place();
}

void Win32Label::SetTop(float twips) {
    top_ = twips;
    Place();
}

void Win32Label::SetFontSize(float points) {
    if (points <= 0) return;
    face_.size = points;
    font_ = runtime_.Font(face_);
    SendMessageA(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_->Handle()), TRUE);
    FitToText();
}

Win32Label::~Win32Label() { runtime_.Forget(*this); }

void Win32Label::Place() { runtime_.PlaceSoon(*this); }

// Moves the window only when its pixels change. The label is drawn anew in its new box: the
// system would otherwise copy its old pixels along, and a label that grew while it moved (the
// splash's title) would keep strokes of its earlier sizes.
void Win32Label::PlaceNow() {
    const std::array<int, 4> box{origin_.first + runtime_.ToPixels(left_),
                                 origin_.second + runtime_.ToPixels(top_), width_, height_};
    if (box == placed_) return;
    placed_ = box;
    SetWindowPos(window_, nullptr, box[0], box[1], box[2], box[3],
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
    InvalidateRect(window_, nullptr, TRUE);
}

// An auto-size label's box follows its text and font. The edge its text is aligned to stays
// where it is (the left edge, the right edge of a right-aligned label, the centre of a centred
// one), so a longer text grows away from that edge; Left then reads the box's new left edge. A
// label that wraps its words keeps its width and takes the height its lines need.
void Win32Label::FitToText() {
    if (!autoSize_) {
        Place();
        return;
    }
    const std::string text = Caption();
    HDC dc = GetDC(window_);
    const HGDIOBJ previous = SelectObject(dc, font_->Handle());
    RECT box{0, 0, wordWrap_ ? width_ : 0, 0};
    UINT format = DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS;
    if (wordWrap_) format |= DT_WORDBREAK;
    DrawTextA(dc, text.empty() ? " " : text.c_str(), -1, &box, format);
    SelectObject(dc, previous);
    ReleaseDC(window_, dc);

    const int before = width_;
    if (!wordWrap_) width_ = text.empty() ? 0 : static_cast<int>(box.right - box.left);
    height_ = static_cast<int>(box.bottom - box.top);
    const float twipsPerPixel = runtime_.TwipsPerPixelX();
    const float grown = static_cast<float>(width_ - before) * twipsPerPixel;
    if (alignment_ == TextAlignment::Right) left_ -= grown;
    if (alignment_ == TextAlignment::Center) left_ -= grown / 2;
    Place();
}

std::string Win32Button::Caption() const { return WindowText(window_); }

void Win32Button::SetCaption(const std::string& caption) {
    SetWindowTextA(window_, caption.c_str());
}

bool Win32Button::Enabled() const { return IsWindowEnabled(window_) != FALSE; }

void Win32Button::SetEnabled(bool enabled) { EnableWindow(window_, enabled ? TRUE : FALSE); }

void Win32Button::Notify(int code) {
    if (code == BN_CLICKED && Enabled()) gate_.Raise(Click);
}

void Win32Button::Press() {
    if (Enabled() && IsWindowVisible(window_)) gate_.Raise(Click);
}

std::string Win32TextBox::Shown() const { return WindowText(window_); }

std::string Win32TextBox::Text() const {
    std::string shown = Shown();
    return shown == shown_ ? written_ : shown;
}

void Win32TextBox::SetText(const std::string& text) {
    if (Text() == text) return;
    // Set before the write: the change it raises reads the text.
    written_ = text;
    shown_ = UpToNul(text);
    // The field reports every write as a change, even of the same text; the one change of this
    // write is raised here, once the field holds the new text.
    writing_ = true;
    SetWindowTextA(window_, shown_.c_str());
    writing_ = false;
    gate_.Raise(Change);
}

void Win32TextBox::Notify(int code) {
    if (code == EN_CHANGE && !writing_) gate_.Raise(Change);
}

// A list is emptied to be filled again row by row (the editor's refill of up to 32,767 rows):
// the box stops drawing until the handler that fills it is done. Drawing and the scroll bar
// after every row would cost milliseconds each. The form turns drawing back on once the posted
// message arrives, that is once control is back in an event loop.
void Win32ListBox::Clear() {
    SendMessageA(window_, WM_SETREDRAW, FALSE, 0);
    SendMessageA(window_, LB_RESETCONTENT, 0, 0);
    PostMessageA(GetParent(window_), kRedrawListAgain, 0, reinterpret_cast<LPARAM>(window_));
}

void Win32ListBox::RedrawAgain() {
    SendMessageA(window_, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

void Win32ListBox::AddItem(const std::string& text) {
    SendMessageA(window_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ShownName(text).c_str()));
}

int Win32ListBox::ListCount() const {
    return static_cast<int>(SendMessageA(window_, LB_GETCOUNT, 0, 0));
}

std::string Win32ListBox::List(int row) const {
    const LRESULT length = SendMessageA(window_, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
    if (row < 0 || length == LB_ERR) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const LRESULT copied = SendMessageA(window_, LB_GETTEXT, static_cast<WPARAM>(row),
                                        reinterpret_cast<LPARAM>(text.data()));
    text.resize(copied == LB_ERR ? 0 : static_cast<std::size_t>(copied));
    return text;
}

int Win32ListBox::ListIndex() const {
    const LRESULT row = SendMessageA(window_, LB_GETCURSEL, 0, 0);
    return row == LB_ERR ? -1 : static_cast<int>(row);
}

// LB_SETCURSEL sends no notification: a row selected from code raises no Click.
void Win32ListBox::SetListIndex(int row) {
    const bool inRange = row >= 0 && row < ListCount();
    SendMessageA(window_, LB_SETCURSEL,
                 inRange ? static_cast<WPARAM>(row) : static_cast<WPARAM>(-1), 0);
}

void Win32ListBox::Notify(int code) {
    if (code == LBN_SELCHANGE) gate_.Raise(Click);
}

int Win32ComboBox::ListIndex() const {
    const LRESULT row = SendMessageA(window_, CB_GETCURSEL, 0, 0);
    return row == CB_ERR ? -1 : static_cast<int>(row);
}

void Win32ComboBox::SetListIndex(int row) {
    const LRESULT count = SendMessageA(window_, CB_GETCOUNT, 0, 0);
    const bool inRange = row >= 0 && row < count;
    SendMessageA(window_, CB_SETCURSEL,
                 inRange ? static_cast<WPARAM>(row) : static_cast<WPARAM>(-1), 0);
}

Win32Timer::~Win32Timer() {
    if (running_) KillTimer(form_, id_);
}

void Win32Timer::SetInterval(int milliseconds) {
    interval_ = milliseconds;
    Apply();
}

void Win32Timer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Apply();
}

// A timer counts only while it is enabled and has an interval; changing either starts the
// count afresh (SetTimer with the same identifier replaces the running one).
void Win32Timer::Apply() {
    if (enabled_ && interval_ > 0) {
        running_ = SetTimer(form_, id_, static_cast<UINT>(interval_), nullptr) != 0;
    } else if (running_) {
        KillTimer(form_, id_);
        running_ = false;
    }
}

void Win32FileOpenDialog::ShowOpen() {
    if (runtime_.HasEnded()) return;
    const std::string filter = CommonDialogFilter(filter_);
    std::vector<char> file(32768, '\0');
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner_;
    dialog.lpstrFilter = filter.empty() ? nullptr : filter.data();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrTitle = title_.empty() ? nullptr : title_.c_str();
    dialog.Flags =
        OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    // The dialog's own loop ends on the program's end; nothing is chosen then.
    if (GetOpenFileNameA(&dialog) && !runtime_.HasEnded()) fileName_ = file.data();
}

}  // namespace ostrevane
