#include "platform/win32/win32_message_boxes.h"

#include <windows.h>

#include <memory>
#include <string>
#include <type_traits>

#include "platform/shared/fitting_text.h"
#include "platform/win32/win32_forms_runtime.h"

namespace ostrevane {

namespace {

// Measures text in the font message boxes are drawn in, against the room a box's text may take
// on the work area: half its width, and its height less the caption, the buttons and margins.
class BoxMeasure : public TextRoom {
public:
    BoxMeasure() {
        NONCLIENTMETRICSA metrics{};
        metrics.cbSize = sizeof metrics;
        if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
            font_.reset(CreateFontIndirectA(&metrics.lfMessageFont));
        }
        context_.reset(CreateCompatibleDC(nullptr));
        if (context_ && font_) SelectObject(context_.get(), font_.get());
        TEXTMETRICA glyphs{};
        const int lineHeight =
            context_ && GetTextMetricsA(context_.get(), &glyphs) ? glyphs.tmHeight : 16;
        RECT work{};
        if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) {
            work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        }
        width_ = (work.right - work.left) / 2;
        height_ = (work.bottom - work.top) - GetSystemMetrics(SM_CYCAPTION) -
                  2 * GetSystemMetrics(SM_CYFIXEDFRAME) - 4 * lineHeight - 48;
    }
    // As MessageBoxA wraps its text.
    bool Fits(const std::string& text) const override {
        RECT box{0, 0, width_, 0};
        DrawTextA(context_.get(), text.data(), static_cast<int>(text.size()), &box,
                  DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
        return box.bottom - box.top <= height_ && box.right - box.left <= width_;
    }
    std::string Narrowed(const std::string& text) const override {
        if (Width(text) <= width_) return text;
        std::size_t low = 0;
        std::size_t high = text.size();
        while (low < high) {
            const std::size_t middle = low + (high - low + 1) / 2;
            if (Width(ElidedMiddle(text, middle, *this)) <= width_) {
                low = middle;
            } else {
                high = middle - 1;
            }
        }
        return ElidedMiddle(text, low, *this);
    }
    // In a double-byte code page a trail byte cannot be told from a lead byte by itself, so the
    // text is walked from its start.
    std::size_t CharacterStart(const std::string& text, std::size_t at, bool up) const override {
        std::size_t start = 0;
        while (start < at) {
            const auto lead = static_cast<BYTE>(text[start]);
            const std::size_t next =
                start + (IsDBCSLeadByte(lead) && start + 1 < text.size() ? 2 : 1);
            if (next > at) return up ? next : start;
            start = next;
        }
        return start;
    }
    const char* Ellipsis() const override { return "..."; }

private:
    int Width(const std::string& text) const {
        RECT box{};
        DrawTextA(context_.get(), text.data(), static_cast<int>(text.size()), &box,
                  DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        return box.right - box.left;
    }

    struct FontDeleter {
        void operator()(HFONT font) const { DeleteObject(font); }
    };
    struct ContextDeleter {
        void operator()(HDC context) const { DeleteDC(context); }
    };
    std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter> font_;
    std::unique_ptr<std::remove_pointer_t<HDC>, ContextDeleter> context_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace

unsigned MessageBoxStyle(int buttons) {
    switch (buttons) {
        case vbOKCancelQuestion:
            return MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON1;
        case vbExclamation:
            return MB_OK | MB_ICONEXCLAMATION;
        default:
            return MB_OK;
    }
}

Win32MessageBoxes::Win32MessageBoxes(const Win32FormsRuntime& runtime, std::string applicationTitle)
    : runtime_(runtime), applicationTitle_(std::move(applicationTitle)) {}

int Win32MessageBoxes::MsgBox(const std::string& prompt, int buttons,
                              const std::optional<std::string>& title) {
    if (runtime_.HasEnded()) return vbCancel;
    HWND owner = GetActiveWindow();
    if (owner && (!IsWindowVisible(owner) || !runtime_.FormOf(owner))) owner = nullptr;
    // Without an owner the box disables the program's windows itself, and comes to the front:
    // it may be asked for from the tray, with no window of the program active.
    UINT style = MessageBoxStyle(buttons) | MB_SETFOREGROUND;
    if (!owner) style |= MB_TASKMODAL;
    // MessageBoxA grows with its text past the screen: the prompt and the caption are shortened
    // to fit the work area first.
    const BoxMeasure measure;
    const std::string caption = measure.Narrowed(title.value_or(applicationTitle_));
    const int answer =
        MessageBoxA(owner, FittingText(prompt, measure).c_str(), caption.c_str(), style);
    // The box's own loop ends on the program's end, with no button pressed.
    if (runtime_.HasEnded()) return vbCancel;
    return answer == IDOK ? vbOK : vbCancel;
}

}  // namespace ostrevane
