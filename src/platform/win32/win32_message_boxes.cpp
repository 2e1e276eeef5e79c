#include "platform/win32/win32_message_boxes.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/win32/win32_forms_runtime.h"

namespace ostrevane {

namespace {

constexpr char kEllipsis[] = "...";
// The most bytes a line of a box shows. A longer one is shortened before it is ever measured: a
// name from a hand-edited list may have megabytes.
constexpr std::size_t kLongestLine = 2000;
// A line is not shortened below this many bytes to make the text fit.
constexpr std::size_t kShortestLine = 80;
// Nor are there fewer lines than this, the ellipsis line among them.
constexpr std::size_t kFewestLines = 3;

// The nearest start of a character at or before (`up`: at or after) byte `at`. In a double-byte
// code page a trail byte cannot be told from a lead byte by itself, so the text is walked from
// its start.
std::size_t CharacterStart(const std::string& text, std::size_t at, bool up) {
    std::size_t start = 0;
    while (start < at) {
        const auto lead = static_cast<BYTE>(text[start]);
        const std::size_t next = start + (IsDBCSLeadByte(lead) && start + 1 < text.size() ? 2 : 1);
        if (next > at) return up ? next : start;
        start = next;
    }
    return start;
}

// `text` with its middle given way to an ellipsis so that it keeps about `keep` bytes, never
// half of a character.
std::string ElidedMiddle(const std::string& text, std::size_t keep) {
    if (text.size() <= keep) return text;
    const std::size_t head = CharacterStart(text, keep / 2, false);
    const std::size_t tail = CharacterStart(text, text.size() - (keep - keep / 2), true);
    return text.substr(0, head) + kEllipsis + text.substr(std::max(head, tail));
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != std::string::npos;
         start = end + 1) {
        parts.push_back(text.substr(start, end - start));
    }
    parts.push_back(text.substr(start));
    return parts;
}

std::string Join(const std::vector<std::string>& parts, char separator) {
    std::string text;
    for (const std::string& part : parts) {
        if (&part != &parts.front()) text += separator;
        text += part;
    }
    return text;
}

// Measures text in the font message boxes are drawn in, against the room a box's text may take
// on the work area: half its width, and its height less the caption, the buttons and margins.
class BoxMeasure {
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
    // `text` as the box would wrap it: whether it fits the room.
    bool Fits(const std::string& text) const {
        RECT box{0, 0, width_, 0};
        DrawTextA(context_.get(), text.data(), static_cast<int>(text.size()), &box,
                  DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
        return box.bottom - box.top <= height_ && box.right - box.left <= width_;
    }
    // `text` in one line, shortened in its middle to the room's width.
    std::string Narrowed(const std::string& text) const {
        if (Width(text) <= width_) return text;
        std::size_t low = 0;
        std::size_t high = text.size();
        while (low < high) {
            const std::size_t middle = low + (high - low + 1) / 2;
            if (Width(ElidedMiddle(text, middle)) <= width_) {
                low = middle;
            } else {
                high = middle - 1;
            }
        }
        return ElidedMiddle(text, low);
    }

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

// The prompt as the box shows it: at most `count` lines (the middle ones give way to a line
// with an ellipsis), each of at most `keep` bytes, and no word wider than the room, since the
// box breaks a line only between words.
std::string Shortened(const std::vector<std::string>& lines, std::size_t keep, std::size_t count,
                      const BoxMeasure& measure) {
    std::vector<std::string> shown = lines;
    if (shown.size() > count) {
        const std::size_t head = count / 2;
        const std::size_t tail = count - 1 - head;
        shown.assign(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(head));
        shown.push_back(kEllipsis);
        shown.insert(shown.end(), lines.end() - static_cast<std::ptrdiff_t>(tail), lines.end());
    }
    for (std::string& line : shown) {
        std::vector<std::string> words = Split(ElidedMiddle(line, keep), ' ');
        for (std::string& word : words) word = measure.Narrowed(word);
        line = Join(words, ' ');
    }
    return Join(shown, '\n');
}

// The largest value in [low, high] for which `fits` holds; `low` when none does.
template <typename Fits>
std::size_t Largest(std::size_t low, std::size_t high, const Fits& fits) {
    while (low < high) {
        const std::size_t middle = low + (high - low + 1) / 2;
        if (fits(middle)) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return low;
}

// The whole prompt when the box then fits the work area, else the longest text that does,
// shortened first in its long lines and then in its number of lines, so that the buttons always
// show. MessageBoxA itself grows past the screen.
std::string FittingPrompt(const std::string& prompt, const BoxMeasure& measure) {
    const std::vector<std::string> lines = Split(prompt, '\n');
    std::size_t longest = 0;
    for (const std::string& line : lines) longest = std::max(longest, line.size());
    const std::size_t keepAll = std::min(longest, kLongestLine);
    const auto text = [&](std::size_t keep, std::size_t count) {
        return Shortened(lines, keep, count, measure);
    };
    if (measure.Fits(text(keepAll, lines.size()))) return text(keepAll, lines.size());
    const std::size_t keep = Largest(std::min(keepAll, kShortestLine), keepAll, [&](std::size_t k) {
        return measure.Fits(text(k, lines.size()));
    });
    std::size_t count = lines.size();
    if (!measure.Fits(text(keep, count))) {
        count = Largest(std::min(count, kFewestLines), count - 1,
                        [&](std::size_t n) { return measure.Fits(text(keep, n)); });
    }
    return text(keep, count);
}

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
    const BoxMeasure measure;
    const std::string caption = measure.Narrowed(title.value_or(applicationTitle_));
    const int answer =
        MessageBoxA(owner, FittingPrompt(prompt, measure).c_str(), caption.c_str(), style);
    // The box's own loop ends on the program's end, with no button pressed.
    if (runtime_.HasEnded()) return vbCancel;
    return answer == IDOK ? vbOK : vbCancel;
}

}  // namespace ostrevane
