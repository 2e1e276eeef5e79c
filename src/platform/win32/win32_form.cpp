#include "platform/win32/win32_form.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/win32/win32_forms_runtime.h"
#include "platform/win32/win32_window_classes.h"

namespace ostrevane {

struct Win32Form::Image {
    HWND window = nullptr;
    HICON icon = nullptr;
    ~Image() {
        if (icon) DestroyIcon(icon);
    }
};

struct Win32Form::Line {
    POINT from{}, to{};
    COLORREF color = 0;
    int width = 1;
};

namespace {

COLORREF FromRgb(std::uint32_t rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

DWORD StyleFor(const FormSpec& design) {
    // A fixed border that the user cannot resize; with a title bar, the close box. Without one
    // the dialog frame alone, with no caption.
    DWORD style = WS_POPUP | WS_CLIPSIBLINGS;
    style |= design.titleBar ? WS_CAPTION | WS_SYSMENU : WS_DLGFRAME;
    return style;
}

DWORD ExStyleFor(const FormSpec& design) {
    DWORD exStyle = 0;
    if (design.showInTaskbar) exStyle |= WS_EX_APPWINDOW;
    // A dialog frame draws no icon in the title bar.
    if (design.titleBar && !design.programIcon) exStyle |= WS_EX_DLGMODALFRAME;
    return exStyle;
}

// The window rectangle whose client area has the form's size, at the form's position or centred
// in the screen's work area.
RECT WindowRectFor(const FormSpec& design, const Win32FormsRuntime& runtime) {
    const int width = runtime.ToPixels(static_cast<float>(design.clientWidth));
    const int height = runtime.ToPixels(static_cast<float>(design.clientHeight));
    RECT client{0, 0, width, height};
    if (design.position) {
        client.left = runtime.ToPixels(static_cast<float>(design.position->first));
        client.top = runtime.ToPixels(static_cast<float>(design.position->second));
    } else {
        RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        client.left = work.left + (work.right - work.left - width) / 2;
        client.top = work.top + (work.bottom - work.top - height) / 2;
    }
    client.right = client.left + width;
    client.bottom = client.top + height;
    RECT window = client;
    AdjustWindowRectEx(&window, StyleFor(design), FALSE, ExStyleFor(design));
    return window;
}

bool IsDroppedComboBox(HWND window) {
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    return lstrcmpiA(className, "ComboBox") == 0 &&
           SendMessageA(window, CB_GETDROPPEDSTATE, 0, 0) != 0;
}

}  // namespace

Win32Form::Win32Form(Win32FormsRuntime& runtime, const FormSpec& design)
    : runtime_(runtime),
      design_(design),
      loaded_(std::make_shared<bool>(true)),
      font_(runtime.Font(design.font)) {
    const int colorIndex = design.systemBackColor && *design.systemBackColor == 3
                               ? COLOR_INACTIVECAPTION
                               : COLOR_BTNFACE;
    background_ = GetSysColorBrush(colorIndex);
    const RECT box = WindowRectFor(design, runtime);
    HWND owner = design.showInTaskbar ? nullptr : runtime.HiddenOwner();
    window_ =
        CreateWindowExA(ExStyleFor(design), kFormClass, design.caption.c_str(), StyleFor(design),
                        box.left, box.top, box.right - box.left, box.bottom - box.top, owner,
                        nullptr, GetModuleHandleA(nullptr), nullptr);
    SetWindowHandler(window_, this);
    runtime_.FormCreated(window_, *this);
    if (design.programIcon) {
        SendMessageA(
            window_, WM_SETICON, ICON_BIG,
            reinterpret_cast<LPARAM>(runtime_.LoadProgramIcon(GetSystemMetrics(SM_CXICON))));
        SendMessageA(
            window_, WM_SETICON, ICON_SMALL,
            reinterpret_cast<LPARAM>(runtime_.LoadProgramIcon(GetSystemMetrics(SM_CXSMICON))));
    }
}

Win32Form::~Win32Form() {
    *loaded_ = false;
    timers_.clear();
    // Back to the windows this form disabled before it goes, so that Windows hands the
    // activation to the program's window below it, not to another program.
    EnableOtherWindows();
    runtime_.FormDestroyed(window_);
    // The window's icons and fonts stay until it is destroyed.
    auto leftovers = std::make_unique<WindowLeftovers>();
    leftovers->fonts = std::move(controlFonts_);
    leftovers->fonts.push_back(std::move(font_));
    for (auto& label : labels_)
        leftovers->fonts.push_back(static_cast<Win32Label&>(*label).SharedFont());
    for (const auto& image : images_)
        leftovers->icons.push_back(std::exchange(image->icon, nullptr));
    for (const int size : {ICON_BIG, ICON_SMALL}) {
        if (auto icon = reinterpret_cast<HICON>(SendMessageA(window_, WM_GETICON, size, 0))) {
            leftovers->icons.push_back(icon);
        }
    }
    DestroyWindowLater(window_, std::move(leftovers));
}

HWND Win32Form::CreateChild(const char* className, const std::string& text, std::uint32_t style,
                            std::uint32_t exStyle, const TwipsRect& rect, Frame* frame,
                            const std::string& name, int tabIndex) {
    const auto [x, y] = Corner(frame);
    const int id = nextControlId_++;
    if (tabIndex >= 0) style |= WS_TABSTOP;
    HWND control = CreateWindowExA(exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style,
                                   x + runtime_.ToPixels(static_cast<float>(rect.left)),
                                   y + runtime_.ToPixels(static_cast<float>(rect.top)),
                                   runtime_.ToPixels(static_cast<float>(rect.width)),
                                   runtime_.ToPixels(static_cast<float>(rect.height)), window_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   GetModuleHandleA(nullptr), nullptr);
    named_[name] = control;
    if (tabIndex >= 0) tabOrder_.emplace(tabIndex, control);
    return control;
}

std::pair<int, int> Win32Form::Corner(Frame* frame) const {
    if (const auto* win32Frame = dynamic_cast<Win32Frame*>(frame)) return win32Frame->Corner();
    return {0, 0};
}

// A control with no face of its own takes its form's.
void Win32Form::SetFormFont(HWND control) {
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_->Handle()), FALSE);
}

Label& Win32Form::AddLabel(const LabelSpec& design, Frame* frame) {
    DWORD style = SS_NOPREFIX | SS_NOTIFY;  // SS_NOTIFY: a click on a label is not the form's
    switch (design.alignment) {
        case TextAlignment::Left:
            style |= design.wordWrap || !design.autoSize ? SS_LEFT : SS_LEFTNOWORDWRAP;
            break;
        case TextAlignment::Right:
            style |= SS_RIGHT;
            break;
        case TextAlignment::Center:
            style |= SS_CENTER;
            break;
    }
    HWND window =
        CreateChild("STATIC", design.caption, style, 0, design.rect, frame, design.name, -1);
    auto label = std::make_unique<Win32Label>(runtime_, window, design, Corner(frame));
    labelWindows_[window] = label.get();
    if (!design.labelFor.empty()) namingLabels_.emplace_back(window, design.labelFor);
    labels_.push_back(std::move(label));
    return *labels_.back();
}

CommandButton& Win32Form::AddButton(const ButtonSpec& design, Frame* frame) {
    const DWORD style = design.isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    HWND window = CreateChild("BUTTON", design.caption, style, 0, design.rect, frame, design.name,
                              design.tabIndex);
    SetFormFont(window);
    auto button = std::make_unique<Win32Button>(EventGate(runtime_, loaded_), window);
    if (design.isDefault) defaultButton_ = button.get();
    if (design.isCancel) cancelButton_ = button.get();
    if (!design.toolTip.empty()) {
        if (!toolTips_) {
            toolTips_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                                        WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_,
                                        nullptr, GetModuleHandleA(nullptr), nullptr);
        }
        TTTOOLINFOA tool{};
        tool.cbSize = TTTOOLINFOA_V2_SIZE;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = window_;
        tool.uId = reinterpret_cast<UINT_PTR>(window);
        tool.lpszText = const_cast<char*>(design.toolTip.c_str());
        SendMessageA(toolTips_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    }
    controls_[window] = button.get();
    buttonWindows_[window] = button.get();
    buttons_.push_back(std::move(button));
    return *buttons_.back();
}

TextBox& Win32Form::AddTextBox(const TextBoxSpec& design, Frame* frame) {
    HWND window = CreateChild("EDIT", "", ES_AUTOHSCROLL | ES_LEFT, WS_EX_CLIENTEDGE, design.rect,
                              frame, design.name, design.tabIndex);
    SetFormFont(window);
    // The most a single-line field takes; the user cannot type past it.
    SendMessageA(window, EM_SETLIMITTEXT, 0x7FFFFFFE, 0);
    auto box = std::make_unique<Win32TextBox>(EventGate(runtime_, loaded_), window);
    controls_[window] = box.get();
    textBoxes_.push_back(std::move(box));
    return *textBoxes_.back();
}

ListBox& Win32Form::AddListBox(const ListBoxSpec& design, Frame* frame) {
    // A list box draws no text of its own: its window text is only what screen readers call it.
    HWND window = CreateChild("LISTBOX", design.accessibleName,
                              LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | LBS_HASSTRINGS,
                              WS_EX_CLIENTEDGE, design.rect, frame, design.name, design.tabIndex);
    SetFormFont(window);
    auto list = std::make_unique<Win32ListBox>(EventGate(runtime_, loaded_), window);
    controls_[window] = list.get();
    listBoxes_.push_back(std::move(list));
    return *listBoxes_.back();
}

ComboBox& Win32Form::AddComboBox(const ComboBoxSpec& design, Frame* frame) {
    // A combo box's window height is the height of its dropped-down list; the closed box takes
    // the height its font needs.
    TwipsRect dropped = design.rect;
    dropped.height += static_cast<int>(8 * design.items.size() + 8) * 15 * 2;
    HWND window = CreateChild("COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL, 0, dropped, frame,
                              design.name, design.tabIndex);
    SetFormFont(window);
    for (const std::string& item : design.items) {
        SendMessageA(window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
    SendMessageA(window, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    comboBoxes_.push_back(std::make_unique<Win32ComboBox>(window));
    return *comboBoxes_.back();
}

Frame& Win32Form::AddFrame(const FrameSpec& design) {
    HWND window = CreateChild("BUTTON", design.caption, BS_GROUPBOX | WS_CLIPSIBLINGS, 0,
                              design.rect, nullptr, design.name, -1);
    SetFormFont(window);
    frameWindows_.push_back(window);
    frames_.push_back(std::make_unique<Win32Frame>(
        window, std::make_pair(runtime_.ToPixels(static_cast<float>(design.rect.left)),
                               runtime_.ToPixels(static_cast<float>(design.rect.top)))));
    return *frames_.back();
}

void Win32Form::AddImage(const ImageSpec& design) {
    TwipsRect rect = design.rect;
    if (!design.stretch) {
        // A picture box that sizes itself to its picture: the icon's natural 32 pixels.
        rect.width = rect.height = static_cast<int>(32 * runtime_.TwipsPerPixelX());
    }
    // Drawn by the form: the window text is only what screen readers say the picture shows.
    HWND window = CreateChild("STATIC", design.accessibleName, SS_OWNERDRAW | SS_NOTIFY, 0, rect,
                              nullptr, design.name, -1);
    RECT box{};
    GetClientRect(window, &box);
    auto image = std::make_unique<Image>();
    image->window = window;
    image->icon = runtime_.LoadProgramIcon(design.stretch ? std::max(box.right, box.bottom) : 32);
    images_.push_back(std::move(image));
}

void Win32Form::AddLine(const LineSpec& design) {
    Line line;
    line.from = {runtime_.ToPixels(static_cast<float>(design.x1)),
                 runtime_.ToPixels(static_cast<float>(design.y1))};
    line.to = {runtime_.ToPixels(static_cast<float>(design.x2)),
               runtime_.ToPixels(static_cast<float>(design.y2))};
    line.color = FromRgb(design.color);
    line.width = design.widthPixels;
    lines_.push_back(line);
    InvalidateRect(window_, nullptr, TRUE);
}

Timer& Win32Form::AddTimer(const std::string&) {
    timers_.push_back(
        std::make_unique<Win32Timer>(EventGate(runtime_, loaded_), window_, nextTimerId_++));
    return *timers_.back();
}

FileOpenDialog& Win32Form::AddFileOpenDialog(const std::string&) {
    dialogs_.push_back(std::make_unique<Win32FileOpenDialog>(runtime_, window_));
    return *dialogs_.back();
}

void Win32Form::SetCaption(const std::string& caption) { SetWindowTextA(window_, caption.c_str()); }

std::string Win32Form::Caption() const {
    const int length = GetWindowTextLengthA(window_);
    std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
    text.resize(
        static_cast<std::size_t>(std::max(GetWindowTextA(window_, text.data(), length + 1), 0)));
    return text;
}

void Win32Form::SetFocusTo(const std::string& controlName) { focusControl_ = controlName; }

HWND Win32Form::ControlWindow(const std::string& name) const {
    const auto found = named_.find(name);
    return found == named_.end() ? nullptr : found->second;
}

// The Tab key follows the order of the child windows: the controls are put in the order of
// their tab indexes, frames under everything so that the controls in them are drawn on top. A
// label that names a control comes right before it, which is where screen readers look for the
// name of a control without text of its own; the Tab key passes over labels.
void Win32Form::PrepareToShow() {
    if (prepared_) return;
    prepared_ = true;
    constexpr UINT kOrderOnly = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
    HWND previous = HWND_TOP;
    for (const auto& [index, control] : tabOrder_) {
        SetWindowPos(control, previous, 0, 0, 0, 0, kOrderOnly);
        previous = control;
    }
    for (const auto& [label, controlName] : namingLabels_) {
        HWND control = ControlWindow(controlName);
        if (control == nullptr) continue;
        HWND before = GetWindow(control, GW_HWNDPREV);
        if (before == label) continue;
        SetWindowPos(label, before ? before : HWND_TOP, 0, 0, 0, 0, kOrderOnly);
    }
    for (HWND frame : frameWindows_) SetWindowPos(frame, HWND_BOTTOM, 0, 0, 0, 0, kOrderOnly);
}

void Win32Form::FocusChosenControl() {
    HWND control = ControlWindow(focusControl_);
    if (control && IsWindowEnabled(control)) {
        SetFocus(control);
    } else {
        SetFocus(window_);
    }
}

void Win32Form::Show() {
    PrepareToShow();
    runtime_.PlacePending();
    if (IsWindowVisible(window_)) {  // a form already shown is brought forward
        SetForegroundWindow(window_);
        return;
    }
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    FocusChosenControl();
    UpdateWindow(window_);
}

// The form's own loop runs until it is hidden or unloaded, or the program ends. Meanwhile the
// program's other shown windows are disabled, as on any modal dialog; a form active when it
// opened owns it, so it stays above that form and the activation goes back there.
void Win32Form::ShowModal() {
    PrepareToShow();
    runtime_.PlacePending();
    HWND owner = GetActiveWindow();
    if (owner == window_ || !owner || !IsWindowVisible(owner) || !runtime_.FormOf(owner)) {
        owner = nullptr;
    }
    if (owner) SetWindowLongPtrA(window_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM self) -> BOOL {
            auto& form = *reinterpret_cast<Win32Form*>(self);
            if (window != form.window_ && IsWindowVisible(window) && IsWindowEnabled(window)) {
                EnableWindow(window, FALSE);
                form.disabled_.push_back(window);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(this));
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    FocusChosenControl();
    UpdateWindow(window_);

    // The form may be unloaded while the loop runs; nothing of it is touched afterwards.
    const std::shared_ptr<bool> loaded = loaded_;
    HWND window = window_;
    runtime_.RunUntil([&] { return !*loaded || !IsWindowVisible(window); });
    if (*loaded) EnableOtherWindows();
    if (owner && IsWindow(owner) && IsWindowVisible(owner)) SetActiveWindow(owner);
}

void Win32Form::EnableOtherWindows() {
    for (HWND window : std::exchange(disabled_, {})) {
        if (IsWindow(window)) EnableWindow(window, TRUE);
    }
}

void Win32Form::Hide() {
    EnableOtherWindows();
    ShowWindow(window_, SW_HIDE);
}

bool Win32Form::Visible() const { return IsWindowVisible(window_) != FALSE; }

void Win32Form::RaiseKeyPress(HWND target, int keyAscii) {
    if (design_.keyPreview || target == window_) {
        EventGate(runtime_, loaded_).Raise(KeyPress, keyAscii);
    }
}

// Enter presses the focused button, else the form's default button; Esc the cancel button. Both
// are KeyPress keys too, raised first. A dropped-down combo box keeps them, to close its list.
bool Win32Form::PreTranslateKey(const MSG& message) {
    const std::shared_ptr<bool> loaded = loaded_;
    if (message.message == WM_KEYDOWN &&
        (message.wParam == VK_RETURN || message.wParam == VK_ESCAPE)) {
        HWND focus = GetFocus();
        if (focus && IsDroppedComboBox(focus)) return false;
        const bool enter = message.wParam == VK_RETURN;
        RaiseKeyPress(message.hwnd, enter ? VK_RETURN : VK_ESCAPE);
        if (!*loaded) return true;
        Win32Button* target = nullptr;
        if (enter) {
            const auto focused = buttonWindows_.find(focus);
            target = focused != buttonWindows_.end() ? focused->second : defaultButton_;
        } else {
            target = cancelButton_;
        }
        if (target) target->Press();
        return true;
    }
    if (message.message == WM_CHAR) {
        const int keyAscii = static_cast<unsigned char>(message.wParam);
        if (keyAscii == '\t' || keyAscii == '\r' || keyAscii == 27) return false;
        RaiseKeyPress(message.hwnd, keyAscii);
        return !*loaded;
    }
    return false;
}

void Win32Form::Paint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    // A line is the band from its points down (a steep one: to the right) by its width; a pen
    // that wide would be centred on the line and cover the rows above it too.
    const HGDIOBJ previousPen = SelectObject(dc, GetStockObject(NULL_PEN));
    for (const Line& line : lines_) {
        const bool steep = std::abs(line.to.y - line.from.y) > std::abs(line.to.x - line.from.x);
        const POINT across{steep ? line.width : 0, steep ? 0 : line.width};
        const POINT band[] = {line.from,
                              line.to,
                              {line.to.x + across.x, line.to.y + across.y},
                              {line.from.x + across.x, line.from.y + across.y}};
        HBRUSH brush = CreateSolidBrush(line.color);
        const HGDIOBJ previousBrush = SelectObject(dc, brush);
        Polygon(dc, band, 4);
        SelectObject(dc, previousBrush);
        DeleteObject(brush);
    }
    SelectObject(dc, previousPen);
    EndPaint(window_, &paint);
}

std::intptr_t Win32Form::HandleMessage(unsigned message, std::uintptr_t wParam,
                                       std::intptr_t lParam) {
    const EventGate gate(runtime_, loaded_);
    switch (message) {
        case WM_COMMAND: {
            const auto found = controls_.find(reinterpret_cast<HWND>(lParam));
            if (found != controls_.end()) found->second->Notify(HIWORD(wParam));
            return 0;
        }
        case kRedrawListAgain: {
            const auto found = controls_.find(reinterpret_cast<HWND>(lParam));
            if (found == controls_.end()) return 0;
            if (auto* list = dynamic_cast<Win32ListBox*>(found->second)) list->RedrawAgain();
            return 0;
        }
        case WM_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            const auto label = labelWindows_.find(reinterpret_cast<HWND>(lParam));
            const auto color =
                label != labelWindows_.end() ? label->second->ForeColor() : std::nullopt;
            SetTextColor(dc, color ? FromRgb(*color) : GetSysColor(COLOR_BTNTEXT));
            SetBkMode(dc, TRANSPARENT);
            return reinterpret_cast<std::intptr_t>(background_);
        }
        case WM_CTLCOLORBTN:
            return reinterpret_cast<std::intptr_t>(background_);
        case WM_ERASEBKGND: {
            RECT client;
            GetClientRect(window_, &client);
            FillRect(reinterpret_cast<HDC>(wParam), &client, background_);
            return 1;
        }
        case WM_PAINT:
            Paint();
            return 0;
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            for (const auto& image : images_) {
                if (image->window != item->hwndItem) continue;
                FillRect(item->hDC, &item->rcItem, background_);
                DrawIconEx(item->hDC, item->rcItem.left, item->rcItem.top, image->icon,
                           item->rcItem.right - item->rcItem.left,
                           item->rcItem.bottom - item->rcItem.top, 0, nullptr, DI_NORMAL);
            }
            return TRUE;
        }
        case WM_TIMER:
            for (const auto& timer : timers_) {
                if (timer->Id() == wParam) {
                    timer->Elapsed();
                    break;
                }
            }
            return 0;
        case WM_CLOSE:
            // The close box, or Alt+F4: the owner unloads the form, or keeps it.
            gate.Raise(CloseRequested);
            return 0;
        case WM_LBUTTONDOWN:
            pressedOnSurface_ = true;
            return 0;
        case WM_LBUTTONUP: {
            RECT client;
            GetClientRect(window_, &client);
            const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            if (std::exchange(pressedOnSurface_, false) && PtInRect(&client, at)) gate.Raise(Click);
            return 0;
        }
        case DM_GETDEFID:
            // The dialog keys' notion of a default button: the form's, if it has one.
            if (defaultButton_) {
                return MAKELRESULT(GetDlgCtrlID(defaultButton_->Window()), DC_HASDEFID);
            }
            return 0;
        case WM_NEXTDLGCTL: {
            // Tab and Shift+Tab, as the dialog keys ask for them.
            HWND next = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                                       : GetNextDlgTabItem(window_, GetFocus(), wParam != 0);
            if (next) {
                SetFocus(next);
                if (SendMessageA(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) {
                    SendMessageA(next, EM_SETSEL, 0, -1);
                }
            }
            return 0;
        }
        case WM_ACTIVATE:
            // The control that had the focus gets it back when the form is active again.
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = GetFocus();
                if (focus && IsChild(window_, focus)) lastFocus_ = focus;
            }
            break;
        case WM_SETFOCUS:
            if (lastFocus_ && IsWindow(lastFocus_) && IsChild(window_, lastFocus_)) {
                SetFocus(lastFocus_);
                return 0;
            }
            break;
        default:
            break;
    }
    return DefWindowProcA(window_, message, wParam, lParam);
}

}  // namespace ostrevane
