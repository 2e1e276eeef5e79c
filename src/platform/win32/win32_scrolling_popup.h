#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/shared/popup_rows.h"
#include "platform/win32/win32_menu.h"
#include "platform/win32/win32_window_classes.h"

struct HFONT__;
struct HWND__;

namespace ostrevane {

// The program's own popup for a menu too long for the screen: a window as tall as the work
// area that holds, measures and draws only the rows in view, with scroll arrows above and below
// them. It scrolls one row per turn of the wheel or tick of a hovered arrow; Up, Down
// (wrapping at the ends), Home, End, PageUp, PageDown and access keys reach every row. It
// closes as a menu does: a row chosen (a click, Enter, the only row with an access key), Esc, a
// click outside it, or another window taking the focus. The default row is drawn bold.
class Win32ScrollingPopup : private WindowMessageHandler {
public:
    // `defaultRow` is -1 for none; (`x`, `y`) is the pointer, where the popup opens, whose screen
    // it fits on.
    Win32ScrollingPopup(std::shared_ptr<const PopupEntries> rows, int defaultRow, int x, int y);
    ~Win32ScrollingPopup() override;
    Win32ScrollingPopup(const Win32ScrollingPopup&) = delete;
    Win32ScrollingPopup& operator=(const Win32ScrollingPopup&) = delete;

    // Makes the fonts and sizes every popup draws with, once; the first popup then finds them.
    static void PrepareLook();

    // Whether every row fits on the screen: a menu that does is the system's own.
    bool AllFit() const { return Layout().AllFit(); }
    // Shows the popup, owned by `owner`, and runs until it closes; the chosen row's identifier,
    // 0 when none was chosen. A WM_QUIT ends it too, and is posted again for the loop around.
    std::uint16_t Run(HWND__* owner);
    // Runs once the popup is on the screen (the user acts from then on).
    std::function<void(HWND__* window)> Opened;

    RowWindow Shown() const { return shown_; }
    int SelectedRow() const { return selected_; }
    // The top of a shown row, or of the arrow band below the rows (`row` past the window), in
    // the popup's client coordinates.
    int RowTop(int row) const;
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    enum class Arrow { None, Up, Down };

    std::intptr_t HandleMessage(unsigned message, std::uintptr_t wParam,
                                std::intptr_t lParam) override;
    PopupRowLayout Layout() const;
    int RowHeight(int row) const;
    int RowsSpace(bool arrowAbove, bool arrowBelow) const;
    bool Selectable(int row) const;
    int WidestRowWidth() const;
    void Place(int x, int y);

    void ShowRows(RowWindow window);
    void Select(int row);
    void Close(std::uint16_t chosen);
    void ChooseSelected();
    void Key(unsigned virtualKey);
    void AccessKey(unsigned char typed);
    void Scroll(Arrow arrow);
    Arrow ArrowAt(int y) const;
    int RowAt(int y) const;
    void MouseMoved(int x, int y);
    void Paint();

    int RowCount() const { return rows_->Size(); }

    std::shared_ptr<const PopupEntries> rows_;
    int default_;
    // The menu fonts and sizes, made once and kept for the life of the process.
    HFONT__* font_;
    HFONT__* boldFont_;
    int itemHeight_;
    int separatorHeight_;
    int arrowHeight_;
    int margin_;
    int frame_;
    int workLeft_ = 0, workTop_ = 0, workRight_ = 0, workBottom_ = 0;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    RowWindow shown_;
    int selected_ = -1;
    HWND__* window_ = nullptr;
    bool open_ = false;
    std::uint16_t chosen_ = 0;
    Arrow hovered_ = Arrow::None;
    int wheel_ = 0;
};

}  // namespace ostrevane
