#include "platform/win32/win32_forms_runtime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/win32/win32_controls.h"
#include "platform/win32/win32_form.h"
#include "platform/win32/win32_message_boxes.h"
#include "support/long_prompts.h"

#include <windows.h>

namespace ostrevane {
namespace {

// The forms run time on real windows under Wine (a virtual X server stands in for the screen).
// The tests act as the user through the messages the system would send.
class Win32FormsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(runtime.HiddenOwner(), nullptr)
            << "no window can be made: the tests of the windows need a display (Xvfb)";
    }
    ~Win32FormsTest() override { runtime.ProcessPendingMessages(); }

    std::unique_ptr<Win32Form> MakeForm(bool keyPreview = false) {
        FormSpec design;
        design.name = "frmTest";
        design.caption = "Win32 forms test";
        design.clientWidth = 4500;
        design.clientHeight = 3000;
        design.keyPreview = keyPreview;
        return std::unique_ptr<Win32Form>(
            static_cast<Win32Form*>(runtime.CreateForm(design).release()));
    }

    // A control's rectangle in its form's client coordinates, once the loop has placed it.
    RECT PlaceOf(HWND control) {
        runtime.ProcessPendingMessages();
        RECT box;
        GetWindowRect(control, &box);
        MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&box), 2);
        return box;
    }

    // Handles messages until `done` or the time is up; false on time-out.
    bool PumpUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            runtime.ProcessPendingMessages();
            ::Sleep(5);
        }
        return true;
    }

    // A key typed into a window: the messages the keyboard would post, through the event loop.
    void TypeKey(HWND window, WPARAM virtualKey) {
        PostMessageA(window, WM_KEYDOWN, virtualKey, 1);
        runtime.ProcessPendingMessages();
    }
    void TypeCharacter(HWND window, char character) {
        PostMessageA(window, WM_CHAR, static_cast<unsigned char>(character), 1);
        runtime.ProcessPendingMessages();
    }

    Win32FormsRuntime runtime;
};

TEST_F(Win32FormsTest, TwipsBecomePixelsAndControlsInAFrameAreMeasuredFromIt) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    EXPECT_FLOAT_EQ(runtime.TwipsPerPixelX(), 1440.0f / static_cast<float>(dpi));

    auto form = MakeForm();
    Frame& frame = form->AddFrame({"Frame1", {150, 300, 3000, 2000}, "Group"});
    CommandButton& inFrame =
        form->AddButton({.name = "cmdIn", .rect = {300, 450, 1200, 450}, .caption = "In"}, &frame);
    form->AddButton({.name = "cmdOut", .rect = {300, 450, 1200, 450}, .caption = "Out"});

    RECT client;
    GetClientRect(form->Window(), &client);
    EXPECT_EQ(client.right, runtime.ToPixels(4500));
    EXPECT_EQ(client.bottom, runtime.ToPixels(3000));
    const RECT out = PlaceOf(form->ControlWindow("cmdOut"));
    const RECT in = PlaceOf(form->ControlWindow("cmdIn"));
    EXPECT_EQ(out.left, runtime.ToPixels(300));
    EXPECT_EQ(out.top, runtime.ToPixels(450));
    EXPECT_EQ(out.right - out.left, runtime.ToPixels(1200));
    EXPECT_EQ(in.left, runtime.ToPixels(150) + runtime.ToPixels(300));
    EXPECT_EQ(in.top, runtime.ToPixels(300) + runtime.ToPixels(450));

    // The button in the frame still reports its clicks to the form; a disabled one does not.
    int clicks = 0;
    inFrame.Click = [&] { ++clicks; };
    SendMessageA(form->ControlWindow("cmdIn"), BM_CLICK, 0, 0);
    EXPECT_EQ(clicks, 1);
    inFrame.SetEnabled(false);
    SendMessageA(form->ControlWindow("cmdIn"), BM_CLICK, 0, 0);
    EXPECT_EQ(clicks, 1);
}

// An auto-size label's box follows its text; the edge its text is aligned to stays put.
TEST_F(Win32FormsTest, AnAutoSizeLabelGrowsAwayFromTheEdgeItsTextIsAlignedTo) {
    auto form = MakeForm();
    const auto makeLabel = [&](const char* name, TextAlignment alignment) -> Label& {
        return form->AddLabel({.name = name,
                               .rect = {1500, 300, 600, 300},
                               .caption = "ab",
                               .alignment = alignment,
                               .autoSize = true});
    };
    struct Case {
        const char* name;
        TextAlignment alignment;
    };
    for (const Case& c :
         {Case{"lblLeft", TextAlignment::Left}, Case{"lblRight", TextAlignment::Right},
          Case{"lblCenter", TextAlignment::Center}}) {
        Label& label = makeLabel(c.name, c.alignment);
        HWND window = form->ControlWindow(c.name);
        const RECT before = PlaceOf(window);
        label.SetCaption("a much longer caption");
        const RECT after = PlaceOf(window);
        EXPECT_GT(after.right - after.left, before.right - before.left) << c.name;
        switch (c.alignment) {
            case TextAlignment::Left:
                EXPECT_EQ(after.left, before.left);
                break;
            case TextAlignment::Right:
                EXPECT_NEAR(after.right, before.right, 1);
                break;
            case TextAlignment::Center:
                EXPECT_NEAR(after.left + after.right, before.left + before.right, 2);
                break;
        }
        // Left reads the box's new left edge.
        EXPECT_NEAR(label.Left() / runtime.TwipsPerPixelX(), static_cast<float>(after.left), 1.0f)
            << c.name;
        EXPECT_EQ(label.Caption(), "a much longer caption");
    }
}

// The splash slides its labels a twip at a time inside one handler; each window ends where its
// label was moved to, placed once control is back in the event loop.
TEST_F(Win32FormsTest, ALabelMovedStepByStepEndsWhereItWasMoved) {
    auto form = MakeForm();
    Label& label =
        form->AddLabel({.name = "lblSlide", .rect = {3000, 300, 900, 300}, .caption = "x"});
    form->Show();
    for (int step = 0; step < 3120; ++step) label.SetLeft(label.Left() - 1);
    label.SetTop(label.Top() + 150);
    EXPECT_FLOAT_EQ(label.Left(), 3000.0f - 3120.0f);
    const RECT place = PlaceOf(form->ControlWindow("lblSlide"));
    EXPECT_EQ(place.left, runtime.ToPixels(-120.0f));
    EXPECT_EQ(place.top, runtime.ToPixels(450.0f));
    EXPECT_EQ(place.right - place.left, runtime.ToPixels(900.0f));
}

// A form without a title bar keeps a fixed dialog frame around its client area, and the client
// area stays at the form's position.
TEST_F(Win32FormsTest, AFormWithoutTitleBarHasAFixedDialogFrameAndNoCaption) {
    auto form = runtime.CreateForm({.name = "frmBare",
                                    .clientWidth = 3000,
                                    .clientHeight = 1500,
                                    .titleBar = false,
                                    .position = std::pair{1065, 1740}});
    form->Show();
    HWND window = static_cast<Win32Form&>(*form).Window();
    const auto style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    EXPECT_EQ(style & WS_CAPTION, static_cast<DWORD>(WS_DLGFRAME)) << "a frame, no caption";
    EXPECT_EQ(style & (WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0u);
    RECT frame, client;
    GetWindowRect(window, &frame);
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    EXPECT_EQ(origin.x, runtime.ToPixels(1065));
    EXPECT_EQ(origin.y, runtime.ToPixels(1740));
    EXPECT_EQ(client.right, runtime.ToPixels(3000));
    EXPECT_LT(frame.left, origin.x);
    EXPECT_LT(frame.top, origin.y);
    EXPECT_GT(frame.right, origin.x + client.right);
    EXPECT_GT(frame.bottom, origin.y + client.bottom);
}

// The splash's title grows a point at a time while it moves down. Each size must be drawn on a
// cleared background: at the end the form shows the title as if drawn once at its last size,
// and nothing of it outside the label's box.
TEST_F(Win32FormsTest, ALabelGrownStepByStepLeavesNoStrokesOfItsEarlierSizes) {
    struct Shot {
        std::vector<COLORREF> pixels;  // the form's client area, row by row
        int width = 0;
        RECT label{};
    };
    const auto show = [&](bool stepByStep) {
        auto form = runtime.CreateForm({.name = "frmGrow",
                                        .clientWidth = 7305,
                                        .clientHeight = 3720,
                                        .titleBar = false,
                                        .position = std::pair{1065, 1740},
                                        .systemBackColor = 3});
        Label& title = form->AddLabel({.name = "lblTitle",
                                       .rect = {1320, 120, 5385, 765},
                                       .caption = "Ostrevane",
                                       .font = {"Arial", 32.25f, true},
                                       .alignment = TextAlignment::Center,
                                       .autoSize = true});
        form->Show();
        for (int size = stepByStep ? 1 : 32; size <= 32; ++size) {
            runtime.Sleep(11);
            title.SetFontSize(static_cast<float>(size));
            title.SetTop(title.Top() + (stepByStep ? 37.0f : 37.0f * 32));
        }
        auto& shown = static_cast<Win32Form&>(*form);
        Shot shot;
        shot.label = PlaceOf(shown.ControlWindow("lblTitle"));
        UpdateWindow(shown.Window());
        RECT client;
        GetClientRect(shown.Window(), &client);
        shot.width = client.right;
        HDC dc = GetDC(shown.Window());
        for (int y = 0; y < client.bottom; ++y) {
            for (int x = 0; x < client.right; ++x) shot.pixels.push_back(GetPixel(dc, x, y));
        }
        ReleaseDC(shown.Window(), dc);
        return shot;
    };
    const Shot grown = show(true);
    const Shot once = show(false);
    ASSERT_EQ(grown.label.right - grown.label.left, once.label.right - once.label.left);
    ASSERT_EQ(grown.label.bottom - grown.label.top, once.label.bottom - once.label.top);
    const COLORREF surface = GetSysColor(COLOR_INACTIVECAPTION);
    int strayOutside = 0;
    int differentInside = 0;
    int inked = 0;
    for (std::size_t i = 0; i < grown.pixels.size(); ++i) {
        const int x = static_cast<int>(i) % grown.width;
        const int y = static_cast<int>(i) / grown.width;
        const POINT at{x, y};
        if (!PtInRect(&grown.label, at)) {
            strayOutside += grown.pixels[i] != surface;
            continue;
        }
        const int onceX = x - grown.label.left + once.label.left;
        const int onceY = y - grown.label.top + once.label.top;
        const auto j = static_cast<std::size_t>(onceY * once.width + onceX);
        differentInside += grown.pixels[i] != once.pixels[j];
        inked += once.pixels[j] != surface;
    }
    EXPECT_GT(inked, 0) << "the title is drawn";
    EXPECT_EQ(strayOutside, 0) << "pixels of earlier sizes outside the title's box";
    EXPECT_EQ(differentInside, 0) << "pixels inside the box that a single drawing has not";
}

// Screen readers name a control without text of its own by the label right before it among
// the form's windows, and read a list's or a picture's window text, which neither draws. The
// labels stay out of the Tab key's way.
TEST_F(Win32FormsTest, ALabelComesRightBeforeTheControlItNamesAndTheTabOrderStays) {
    auto form = MakeForm();
    Frame& frame = form->AddFrame({"Frame1", {60, 60, 4300, 2800}, "Group"});
    form->AddListBox({.name = "lstPrograms",
                      .rect = {600, 100, 2400, 600},
                      .tabIndex = 3,
                      .accessibleName = "Programs"},
                     &frame);
    form->AddLabel(
        {.name = "Label1", .rect = {100, 900, 495, 255}, .caption = "Name", .labelFor = "txtName"},
        &frame);
    form->AddTextBox({.name = "txtName", .rect = {600, 900, 2400, 285}, .tabIndex = 1}, &frame);
    form->AddComboBox(
        {.name = "Combo1", .rect = {600, 1400, 2400, 315}, .tabIndex = 2, .items = {"Normal"}},
        &frame);
    form->AddLabel(
        {.name = "Label3", .rect = {100, 1400, 495, 255}, .caption = "Run", .labelFor = "Combo1"},
        &frame);
    form->AddButton(
        {.name = "cmdOK", .rect = {600, 2000, 1200, 375}, .caption = "OK", .tabIndex = 0}, &frame);
    form->AddImage({.name = "picIcon",
                    .rect = {3200, 100, 480, 480},
                    .stretch = false,
                    .accessibleName = "The icon"});
    form->Show();
    runtime.ProcessPendingMessages();

    const auto window = [&](const char* name) { return form->ControlWindow(name); };
    EXPECT_EQ(GetWindow(window("txtName"), GW_HWNDPREV), window("Label1"));
    EXPECT_EQ(GetWindow(window("Combo1"), GW_HWNDPREV), window("Label3"));
    const auto text = [](HWND control) {
        char buffer[64] = {};
        GetWindowTextA(control, buffer, sizeof buffer);
        return std::string(buffer);
    };
    EXPECT_EQ(text(window("lstPrograms")), "Programs");
    EXPECT_EQ(text(window("picIcon")), "The icon");

    std::vector<HWND> order = {window("cmdOK")};
    for (int step = 0; step < 4; ++step) {
        order.push_back(GetNextDlgTabItem(form->Window(), order.back(), FALSE));
    }
    EXPECT_EQ(order, (std::vector<HWND>{window("cmdOK"), window("txtName"), window("Combo1"),
                                        window("lstPrograms"), window("cmdOK")}));
}

// The editor refills its list after every change, up to 32,767 rows: the box draws nothing while
// it is filled, and once control is back in the event loop it shows its new rows and nothing of
// the old ones.
TEST_F(Win32FormsTest, ARefilledListBoxShowsItsNewRowsOnceBackInTheLoop) {
    auto form = MakeForm();
    ListBox& list = form->AddListBox({.name = "lstPrograms", .rect = {120, 120, 3000, 1500}});
    for (const char* row : {"first", "second", "third"}) list.AddItem(row);
    form->Show();
    HWND window = form->ControlWindow("lstPrograms");
    // Whether each of the first three rows shows any ink.
    const auto inkedRows = [&] {
        runtime.ProcessPendingMessages();
        UpdateWindow(window);
        const auto height = static_cast<int>(SendMessageA(window, LB_GETITEMHEIGHT, 0, 0));
        RECT client;
        GetClientRect(window, &client);
        const COLORREF surface = GetSysColor(COLOR_WINDOW);
        HDC dc = GetDC(window);
        std::vector<bool> inked;
        for (int row = 0; row < 3; ++row) {
            bool ink = false;
            for (int y = row * height; y < (row + 1) * height && !ink; ++y) {
                for (int x = 0; x < client.right && !ink; ++x) ink = GetPixel(dc, x, y) != surface;
            }
            inked.push_back(ink);
        }
        ReleaseDC(window, dc);
        return inked;
    };
    ASSERT_EQ(inkedRows(), (std::vector<bool>{true, true, true}));

    list.Clear();
    list.AddItem("only");
    EXPECT_EQ(list.ListCount(), 1);
    EXPECT_EQ(list.List(0), "only");
    EXPECT_EQ(inkedRows(), (std::vector<bool>{true, false, false}));
}

// A line wider than a pixel lies below its coordinate: a grey line one pixel wide with a white
// one two pixels wide on the next row leaves the grey row whole.
TEST_F(Win32FormsTest, AWideLineExtendsBelowItsCoordinateAndLeavesTheLineAboveWhole) {
    auto form = MakeForm();
    const float tpp = runtime.TwipsPerPixelX();
    const int y = 100;  // pixels
    const auto twips = [&](int pixels) { return static_cast<int>(std::lround(pixels * tpp)); };
    form->AddLine({.name = "Line1(1)",
                   .x1 = twips(10),
                   .y1 = twips(y),
                   .x2 = twips(200),
                   .y2 = twips(y),
                   .color = 0x808080});
    form->AddLine({.name = "Line1(0)",
                   .x1 = twips(10),
                   .y1 = twips(y + 1),
                   .x2 = twips(200),
                   .y2 = twips(y + 1),
                   .color = 0xFFFFFF,
                   .widthPixels = 2});
    form->Show();
    runtime.ProcessPendingMessages();
    UpdateWindow(form->Window());
    HDC dc = GetDC(form->Window());
    std::vector<COLORREF> column;
    for (int row = y - 1; row <= y + 3; ++row) column.push_back(GetPixel(dc, 100, row));
    const COLORREF surface = GetPixel(dc, 100, y - 10);
    ReleaseDC(form->Window(), dc);
    EXPECT_EQ(column, (std::vector<COLORREF>{surface, RGB(128, 128, 128), RGB(255, 255, 255),
                                             RGB(255, 255, 255), surface}));
}

// A name longer than a row shows is cut, and the cut is marked; the list keeps it whole.
// (What the list raises and keeps is the forms contract's.)
TEST_F(Win32FormsTest, AListBoxShortensLongNamesAndAComboBoxIsADropDownList) {
    auto form = MakeForm();
    ListBox& list = form->AddListBox({"lstPrograms", {120, 120, 3000, 1500}, 0});
    list.AddItem(std::string(300, 'x'));
    EXPECT_EQ(list.List(0), std::string(252, 'x') + "...");
    form->AddComboBox({"Combo1", {120, 1800, 3000, 315}, 1, {"Normal", "Minimized"}});
    EXPECT_EQ(GetWindowLongA(form->ControlWindow("Combo1"), GWL_STYLE) & CBS_DROPDOWNLIST,
              CBS_DROPDOWNLIST);
}

// Tab follows the tab indexes and passes over a disabled button. (Enter and Esc are the forms
// contract's.)
TEST_F(Win32FormsTest, TabFollowsTheTabIndexesPastADisabledButton) {
    auto form = MakeForm();
    form->AddButton(
        {.name = "cmdOK", .rect = {120, 120, 1200, 450}, .caption = "OK", .tabIndex = 0});
    form->AddButton({.name = "cmdCancel",
                     .rect = {1500, 120, 1200, 450},
                     .caption = "Cancel",
                     .tabIndex = 1})
        .SetEnabled(false);
    form->AddButton(
        {.name = "cmdOther", .rect = {120, 900, 1200, 450}, .caption = "Other", .tabIndex = 2});
    form->SetFocusTo("cmdOK");
    form->Show();
    ASSERT_EQ(GetFocus(), form->ControlWindow("cmdOK"));
    TypeKey(form->ControlWindow("cmdOK"), VK_TAB);
    EXPECT_EQ(GetFocus(), form->ControlWindow("cmdOther"));
}

// With key preview the form hears every character typed in it; without, only those typed on its
// own surface. Tab is no character key.
TEST_F(Win32FormsTest, KeyPressIsRaisedForCharacterKeysWhereTheFormHearsThem) {
    struct Case {
        bool keyPreview;
        std::vector<int> expected;
    };
    for (const Case& c : {Case{true, {'a', 'b', 13}}, Case{false, {'b', 13}}}) {
        auto form = MakeForm(c.keyPreview);
        form->AddTextBox({"txtName", {120, 120, 2000, 300}, 0});
        std::vector<int> keys;
        form->KeyPress = [&](int key) { keys.push_back(key); };
        form->Show();
        TypeCharacter(form->ControlWindow("txtName"), 'a');
        TypeCharacter(form->Window(), 'b');
        TypeCharacter(form->Window(), '\t');
        TypeKey(form->Window(), VK_RETURN);
        EXPECT_EQ(keys, c.expected) << "key preview " << c.keyPreview;
    }
}

TEST_F(Win32FormsTest, APauseLastsItsTimeAndHandlesNoMessage) {
    auto form = MakeForm();
    Timer& timer = form->AddTimer("tmrTest");
    int ticks = 0;
    timer.Tick = [&] { ++ticks; };
    timer.SetInterval(10);
    timer.SetEnabled(true);
    form->Show();
    const auto start = std::chrono::steady_clock::now();
    runtime.Sleep(60);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(59));
    EXPECT_EQ(ticks, 0);
}

// A modal form disables the program's other shown windows while its own loop runs, and returns
// when it is unloaded; the windows are enabled again.
TEST_F(Win32FormsTest, AModalFormDisablesTheOtherFormsAndReturnsWhenUnloaded) {
    auto owner = MakeForm();
    owner->Show();
    auto modal = MakeForm();
    Timer& timer = modal->AddTimer("tmrClose");
    bool ownerWasDisabled = false;
    timer.Tick = [&] {
        ownerWasDisabled = !IsWindowEnabled(owner->Window());
        modal.reset();
    };
    timer.SetInterval(50);
    timer.SetEnabled(true);
    modal->ShowModal();
    EXPECT_EQ(modal, nullptr);
    EXPECT_TRUE(ownerWasDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner->Window()));
    EXPECT_FALSE(runtime.HasEnded());
}

// End leaves every loop: a message box's and the modal form's around it. The box answers
// Cancel, one asked for afterwards answers Cancel at once, the main loop ends as soon as it
// runs, and no handler runs any more.
TEST_F(Win32FormsTest, EndLeavesTheNestedLoopsAndNoHandlerRunsAfterIt) {
    Win32MessageBoxes boxes(runtime, "Ostrevane");
    auto modal = MakeForm();
    Timer& timer = modal->AddTimer("tmrOpen");
    static Win32FormsRuntime* ending;
    static int ticks, ticksAtEnd;
    ending = &runtime;
    ticks = ticksAtEnd = 0;
    int answer = 0;
    timer.Tick = [&] {
        if (++ticks > 1) return;
        // The program ends while the box waits for an answer.
        SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR id, DWORD) {
            KillTimer(nullptr, id);
            ticksAtEnd = ticks;
            ending->End();
        });
        answer = boxes.MsgBox("Waiting", vbOKCancelQuestion);
    };
    timer.SetInterval(20);
    timer.SetEnabled(true);
    modal->ShowModal();

    EXPECT_TRUE(runtime.HasEnded());
    EXPECT_EQ(answer, vbCancel);
    EXPECT_EQ(boxes.MsgBox("After the end", vbOKOnly), vbCancel);
    SendMessageA(modal->Window(), WM_TIMER, 1, 0);
    EXPECT_EQ(ticks, ticksAtEnd);
    EXPECT_EQ(runtime.Run(), 0);  // End's WM_QUIT is waiting: the main loop ends at once
}

// The system asks the program to end through its hidden owner window: the session's end, or a
// request to close its windows (a task list's "end task"). Once ended, it is not asked again.
TEST_F(Win32FormsTest, TheSystemsRequestToEndReachesTheProgramOnce) {
    std::vector<Win32FormsRuntime::EndCause> causes;
    runtime.EndRequested = [&](Win32FormsRuntime::EndCause cause) { causes.push_back(cause); };
    EXPECT_TRUE(SendMessageA(runtime.HiddenOwner(), WM_QUERYENDSESSION, 0, 0));
    SendMessageA(runtime.HiddenOwner(), WM_ENDSESSION, FALSE, 0);  // the end was called off
    SendMessageA(runtime.HiddenOwner(), WM_ENDSESSION, TRUE, 0);
    SendMessageA(runtime.HiddenOwner(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(runtime.HiddenOwner()));
    runtime.End();
    SendMessageA(runtime.HiddenOwner(), WM_CLOSE, 0, 0);
    EXPECT_EQ(causes, (std::vector<Win32FormsRuntime::EndCause>{
                          Win32FormsRuntime::EndCause::SessionEnding,
                          Win32FormsRuntime::EndCause::CloseRequested}));
    EXPECT_EQ(runtime.Run(), 0);  // takes End's WM_QUIT, which the next test must not find
}

// A message box is MessageBoxA with the style its buttons value asks for; it answers with the
// button pressed, titled with the application's title unless given one.
TEST_F(Win32FormsTest, AMessageBoxAnswersWithTheButtonPressed) {
    struct Style {
        int buttons;
        unsigned style;
    };
    for (const Style& s : {Style{vbOKOnly, MB_OK}, Style{vbExclamation, MB_OK | MB_ICONEXCLAMATION},
                           Style{vbOKCancelQuestion, MB_OKCANCEL | MB_ICONQUESTION}}) {
        EXPECT_EQ(MessageBoxStyle(s.buttons), s.style) << s.buttons;
    }

    Win32MessageBoxes boxes(runtime, "Application Title");
    // Presses a button of the box with this title once it is open.
    static std::string title;
    static WPARAM button;
    const auto pressLater = [](const std::string& boxTitle, WPARAM command) {
        title = boxTitle;
        button = command;
        SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR id, DWORD) {
            if (HWND box = FindWindowA("#32770", title.c_str())) {
                KillTimer(nullptr, id);
                PostMessageA(box, WM_COMMAND, button, 0);
            }
        });
    };
    pressLater("Application Title", IDCANCEL);
    EXPECT_EQ(boxes.MsgBox("Sure?", vbOKCancelQuestion), vbCancel);
    pressLater("Application Title", IDOK);
    EXPECT_EQ(boxes.MsgBox("Sure?", vbOKCancelQuestion), vbOK);
    pressLater("C:\\missing\\program.exe", IDOK);
    EXPECT_EQ(boxes.MsgBox("Cannot find", vbExclamation, "C:\\missing\\program.exe"), vbOK);
}

// A box about a very long name or path, or with very many lines, fits the work area with its
// buttons on it; its text keeps its beginning and its end.
TEST_F(Win32FormsTest, ABoxWithAVeryLongTextFitsTheWorkArea) {
    Win32MessageBoxes boxes(runtime, "Long");
    RECT area{};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0));
    static std::vector<RECT> seen;  // the box's rectangle, then its buttons'
    static std::string text;
    for (const LongPrompt& c : LongPrompts("C:\\Users\\someone", '\\')) {
        SCOPED_TRACE(c.what);
        seen.clear();
        text.clear();
        SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR id, DWORD) {
            HWND box = FindWindowA("#32770", "Long");
            if (!box) return;
            KillTimer(nullptr, id);
            RECT rect{};
            GetWindowRect(box, &rect);
            seen.push_back(rect);
            for (int command : {IDOK, IDCANCEL}) {
                if (HWND button = GetDlgItem(box, command); button && IsWindowVisible(button)) {
                    GetWindowRect(button, &rect);
                    seen.push_back(rect);
                }
            }
            char buffer[70000] = {};
            GetDlgItemTextA(box, 0xFFFF, buffer, sizeof buffer);
            text = buffer;
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        });
        boxes.MsgBox(c.prompt, c.buttons);
        ASSERT_EQ(seen.size(), c.buttons == vbOKCancelQuestion ? 3u : 2u);
        for (const RECT& r : seen) {
            EXPECT_TRUE(r.left >= area.left && r.top >= area.top && r.right <= area.right &&
                        r.bottom <= area.bottom)
                << r.left << "," << r.top << " - " << r.right << "," << r.bottom;
        }
        EXPECT_EQ(text.substr(0, 12), c.prompt.substr(0, 12)) << text.size();
    }
}

TEST(Win32CommonDialog, TheFilterBecomesTheDialogsPairsOfStrings) {
    EXPECT_EQ(CommonDialogFilter("Programs|*.exe"), std::string("Programs\0*.exe\0\0", 16));
    EXPECT_EQ(CommonDialogFilter("A|*.a|B|*.b"), std::string("A\0*.a\0B\0*.b\0\0", 13));
    EXPECT_EQ(CommonDialogFilter(""), "");
}

// The file dialog is the common Open dialog, owned by the form: what the user picks there is
// FileName afterwards; a cancelled dialog keeps the file chosen last.
TEST_F(Win32FormsTest, TheFileDialogHandsBackTheFileTheUserChose) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    const std::string program = std::string(folder) + "ostrevane-dialog-test.exe";
    CloseHandle(CreateFileA(program.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));

    auto form = MakeForm();
    FileOpenDialog& dialog = form->AddFileOpenDialog("comBrowse");
    dialog.SetDialogTitle("Pick a program");
    dialog.SetFilter("Programs|*.exe");
    form->Show();

    static std::string chosen;
    static WPARAM button;
    const auto answerLater = [](const std::string& file, WPARAM command) {
        chosen = file;
        button = command;
        SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
            HWND box = FindWindowA("#32770", "Pick a program");
            if (!box) return;
            KillTimer(nullptr, id);
            // The file name field of the Open dialog (cmb13, or edt1 in the older layout).
            if (!SetDlgItemTextA(box, 0x47C, chosen.c_str())) {
                SetDlgItemTextA(box, 0x480, chosen.c_str());
            }
            PostMessageA(box, WM_COMMAND, button, 0);
        });
    };
    answerLater(program, IDOK);
    dialog.ShowOpen();
    EXPECT_EQ(dialog.FileName(), program);
    answerLater(program, IDCANCEL);
    dialog.ShowOpen();
    EXPECT_EQ(dialog.FileName(), program);
    DeleteFileA(program.c_str());
}

}  // namespace
}  // namespace ostrevane
