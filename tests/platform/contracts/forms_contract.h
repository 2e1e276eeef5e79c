#pragma once

// The contract of forms.h, written once. Each platform's test program instantiates it for the
// in-memory stand-in that every test of the logic drives and for its own forms run time, so a
// drift between the stand-in and a real layer shows here, not only end to end.
//
// A layer type gives the fixture a forms run time and acts on it as the user would:
//   Runtime()                       its FormsRuntime
//   ClickSurface(form)              a click on the form's own surface, away from its controls
//   ClickControl(form, name)        a click on a control that is no button (a label)
//   ButtonClicker(form, name)       what clicks the button as the user does; it still may be
//                                   called once the form is unloaded (a window may linger)
//   WindowProbe(form)               what tells whether the form's window is still shown
//                                   (Shown) and whether anything of it is left (Left)
//   PressCloseBox(form)             the window system's close request
//   HasFocus(form, name)            whether the control has the keyboard focus (form shown)
//   PressEnter(form, keypad), PressEscape(form)  the key, typed where the focus is
//   Pass(form, time)                lets `time` pass in the event loop
//   PassUntil(form, done)           the same until `done` holds; false when it never did
//   FontOf(form, name)              the face a control draws its text with
//   TypeAtEnd(form, name, text)     the user types `text` at the end of a field
//   SelectRow(form, name, row)      the user selects a row of a list
//   kName                           the layer's name in the tests' names

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/contracts/contract_names.h"
#include "platform/forms.h"
#include "platform/memory/memory_forms.h"

namespace ostrevane::forms_contract {

using std::chrono::milliseconds;

struct WindowProbe {
    std::function<bool()> Shown;
    std::function<bool()> Left;
};

// The in-memory forms: time passes one interval per step, and while a form is shown modally
// its timers run once.
class MemoryFormsLayer {
public:
    static constexpr const char* kName = "Memory";
    MemoryFormsLayer() {
        runtime_.WhileModal = [](MemoryForm& form) { form.ElapseTimers(); };
    }
    FormsRuntime& Runtime() { return runtime_; }
    static MemoryForm& Of(Form& form) { return static_cast<MemoryForm&>(form); }
    void ClickSurface(Form& form) { Of(form).ClickSurface(); }
    // A stand-in's label raises no events of its own: nothing reaches the form.
    void ClickControl(Form& form, const std::string& name) { Of(form).Get<MemoryLabel>(name); }
    std::function<void()> ButtonClicker(Form& form, const std::string& name) {
        // The button goes with the form: once it is unloaded there is nothing left to click.
        MemoryButton* button = &Of(form).Get<MemoryButton>(name);
        return [loaded = Of(form).Lifetime(), button] {
            if (!loaded.expired() && button->Enabled()) button->Press();
        };
    }
    WindowProbe WindowOf(Form& form) {
        return {
            [loaded = Of(form).Lifetime(), &form] { return !loaded.expired() && form.Visible(); },
            [loaded = Of(form).Lifetime()] { return !loaded.expired(); }};
    }
    void PressCloseBox(Form& form) { Of(form).PressCloseBox(); }
    bool HasFocus(Form& form, const std::string& name) { return Of(form).FocusedControl() == name; }
    void PressEnter(Form& form, bool /*keypad*/) { Of(form).PressEnter(); }
    void PressEscape(Form& form) { Of(form).PressEscape(); }
    void Pass(Form& form, milliseconds) { Of(form).ElapseTimers(); }
    bool PassUntil(Form& form, const std::function<bool()>& done) {
        for (int step = 0; step < 100 && !done(); ++step) Of(form).ElapseTimers();
        return done();
    }
    // The stand-in draws nothing: a label has its own face, every other control the form's.
    FontSpec FontOf(Form& form, const std::string& name) {
        MemoryForm& memory = Of(form);
        try {
            MemoryLabel& label = memory.Get<MemoryLabel>(name);
            FontSpec face = label.Design().font;
            face.size = label.FontSize();
            return face;
        } catch (const std::out_of_range&) {
            return memory.Design().font;
        }
    }
    void TypeAtEnd(Form& form, const std::string& name, const std::string& text) {
        MemoryTextBox& box = Of(form).Get<MemoryTextBox>(name);
        box.Type(box.Text() + text);
    }
    void SelectRow(Form& form, const std::string& name, int row) {
        Of(form).Get<MemoryListBox>(name).SelectRow(row);
    }

private:
    MemoryFormsRuntime runtime_;
};

template <typename Layer>
class FormsContract : public testing::Test {
protected:
    std::unique_ptr<Form> MakeForm() {
        FormSpec design;
        design.name = "frmTest";
        design.caption = "Forms contract";
        design.clientWidth = 4500;
        design.clientHeight = 3000;
        return layer.Runtime().CreateForm(design);
    }

    Layer layer;
};

TYPED_TEST_SUITE_P(FormsContract);

TYPED_TEST_P(FormsContract, OnlyAClickOnTheFormsOwnSurfaceIsAFormClick) {
    auto form = this->MakeForm();
    form->AddLabel({.name = "lblTitle", .rect = {120, 120, 2000, 300}, .caption = "Title"});
    int clicks = 0;
    form->Click = [&] { ++clicks; };
    form->Show();
    this->layer.ClickControl(*form, "lblTitle");
    EXPECT_EQ(clicks, 0) << "a click on a label reached the form";
    this->layer.ClickSurface(*form);
    EXPECT_EQ(clicks, 1);
}

// The close box asks the owner; the window stays until the owner unloads the form. A form
// unloaded inside its own handler is hidden at once and raises nothing more: not its buttons, not
// its close box, not its timers; its window goes once control is back in the event loop.
TYPED_TEST_P(FormsContract, TheCloseBoxAsksTheOwnerAndAFormMayUnloadItselfInItsHandler) {
    auto form = this->MakeForm();
    CommandButton& button =
        form->AddButton({.name = "cmdUnload", .rect = {120, 120, 1200, 450}, .caption = "Unload"});
    Timer& timer = form->AddTimer("tmrTick");
    int ticks = 0;
    timer.Tick = [&] { ++ticks; };
    timer.SetInterval(1);
    int closeRequests = 0;
    form->CloseRequested = [&] { ++closeRequests; };
    form->Show();
    this->layer.PressCloseBox(*form);
    EXPECT_EQ(closeRequests, 1);
    EXPECT_TRUE(form->Visible());

    int clicks = 0;
    button.Click = [&] {
        ++clicks;
        form.reset();
    };
    timer.SetEnabled(true);
    const std::function<void()> click = this->layer.ButtonClicker(*form, "cmdUnload");
    const WindowProbe window = this->layer.WindowOf(*form);
    click();
    EXPECT_EQ(clicks, 1);
    ASSERT_EQ(form, nullptr);
    EXPECT_FALSE(window.Shown());
    click();
    EXPECT_EQ(clicks, 1) << "a button of an unloaded form raised its click";
    EXPECT_EQ(closeRequests, 1);
    auto other = this->MakeForm();  // time passes in the event loop, as for any shown form
    this->layer.Pass(*other, milliseconds(30));
    EXPECT_EQ(ticks, 0) << "the timer of an unloaded form ticked";
    EXPECT_TRUE(this->layer.PassUntil(*other, [&] { return !window.Left(); }));
}

TYPED_TEST_P(FormsContract, ATimerTicksOnlyWhileEnabledWithAnInterval) {
    auto form = this->MakeForm();
    Timer& timer = form->AddTimer("tmrTest");
    int ticks = 0;
    timer.Tick = [&] { ++ticks; };
    timer.SetInterval(20);
    EXPECT_FALSE(timer.Enabled());
    this->layer.Pass(*form, milliseconds(150));
    EXPECT_EQ(ticks, 0) << "a disabled timer ticked";
    timer.SetEnabled(true);
    EXPECT_TRUE(this->layer.PassUntil(*form, [&] { return ticks >= 2; }));
    timer.SetEnabled(false);
    const int stopped = ticks;
    this->layer.Pass(*form, milliseconds(150));
    EXPECT_EQ(ticks, stopped);
    timer.SetEnabled(true);
    timer.SetInterval(0);
    EXPECT_EQ(timer.Interval(), 0);
    this->layer.Pass(*form, milliseconds(150));
    EXPECT_EQ(ticks, stopped) << "a timer without an interval ticked";
}

// Enter presses the focused button, else the form's default button; Esc presses the cancel
// button. A disabled button is not pressed. A form without a default or cancel button does
// nothing on Enter or Esc, and asks nothing of its owner.
TYPED_TEST_P(FormsContract, EnterPressesTheFocusedButtonElseTheDefaultAndEscTheCancelButton) {
    enum class Key { Enter, KeypadEnter, Escape };
    struct Case {
        const char* what;
        bool withDefaultAndCancel;
        const char* focus;
        Key key;
        const char* pressed;  // "" for none
        bool cancelEnabled = true;
    };
    const Case cases[] = {
        {"Enter on a button", true, "cmdOther", Key::Enter, "cmdOther"},
        {"keypad Enter on a button", true, "cmdOther", Key::KeypadEnter, "cmdOther"},
        {"keypad Enter in a text field", true, "txtField", Key::KeypadEnter, "cmdDefault"},
        {"Enter on the cancel button", true, "cmdCancel", Key::Enter, "cmdCancel"},
        {"Enter in a text field", true, "txtField", Key::Enter, "cmdDefault"},
        {"Esc in a text field", true, "txtField", Key::Escape, "cmdCancel"},
        {"Esc on a button", true, "cmdOther", Key::Escape, "cmdCancel"},
        {"Esc, the cancel button disabled", true, "cmdOther", Key::Escape, "", false},
        {"Enter on a button, no default", false, "cmdOther", Key::Enter, "cmdOther"},
        {"Enter in a text field, no default", false, "txtField", Key::Enter, ""},
        {"Esc, no cancel button", false, "txtField", Key::Escape, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto form = this->MakeForm();
        std::string pressed;
        int closeRequests = 0;
        form->CloseRequested = [&] { ++closeRequests; };
        const auto button = [&](const char* name, int tab, bool isDefault,
                                bool isCancel) -> CommandButton& {
            CommandButton& b = form->AddButton({.name = name,
                                                .rect = {100 + 1000 * tab, 100, 900, 300},
                                                .caption = name,
                                                .tabIndex = tab,
                                                .isDefault = isDefault,
                                                .isCancel = isCancel});
            b.Click = [&pressed, name] { pressed += name; };
            return b;
        };
        form->AddTextBox({.name = "txtField", .rect = {100, 600, 2000, 300}, .tabIndex = 0});
        button("cmdOther", 1, false, false);
        button("cmdDefault", 2, c.withDefaultAndCancel, false);
        button("cmdCancel", 3, false, c.withDefaultAndCancel).SetEnabled(c.cancelEnabled);
        form->SetFocusTo(c.focus);
        form->Show();
        ASSERT_TRUE(this->layer.HasFocus(*form, c.focus));
        if (c.key != Key::Escape) {
            this->layer.PressEnter(*form, c.key == Key::KeypadEnter);
        } else {
            this->layer.PressEscape(*form);
        }
        EXPECT_EQ(pressed, c.pressed);
        EXPECT_EQ(closeRequests, 0);
        EXPECT_TRUE(form->Visible());
    }
}

// A modal form's loop runs its timers, and ShowModal returns once the form is unloaded there;
// the program goes on.
TYPED_TEST_P(FormsContract, AModalFormReturnsWhenUnloadedInsideItsLoop) {
    auto owner = this->MakeForm();
    owner->Show();
    auto modal = this->MakeForm();
    Timer& timer = modal->AddTimer("tmrClose");
    timer.Tick = [&] { modal.reset(); };
    timer.SetInterval(50);
    timer.SetEnabled(true);
    modal->ShowModal();
    EXPECT_EQ(modal, nullptr);
    EXPECT_TRUE(owner->Visible());
    EXPECT_FALSE(this->layer.Runtime().HasEnded());
}

// Fonts are chosen by name at their point sizes: a label draws with its own face, every other
// control with the form's, whatever the desktop's font.
TYPED_TEST_P(FormsContract, ALabelHasItsOwnFaceAndOtherControlsTheFormsFace) {
    auto form = this->MakeForm();
    Label& label = form->AddLabel({.name = "lblTitle",
                                   .rect = {120, 120, 2000, 400},
                                   .caption = "Title",
                                   .font = {"Arial", 12.0f, true}});
    Frame& frame =
        form->AddFrame({.name = "Frame1", .rect = {60, 600, 4000, 2000}, .caption = "F"});
    form->AddButton({.name = "cmdOK", .rect = {120, 300, 1200, 450}, .caption = "OK"}, &frame);
    form->AddTextBox({.name = "txtName", .rect = {120, 900, 1200, 285}}, &frame);
    form->Show();
    const auto expectFace = [&](const char* name, const FontSpec& face) {
        const FontSpec used = this->layer.FontOf(*form, name);
        EXPECT_EQ(used.name, face.name) << name;
        EXPECT_FLOAT_EQ(used.size, face.size) << name;
        EXPECT_EQ(used.bold, face.bold) << name;
    };
    expectFace("lblTitle", {"Arial", 12.0f, true});
    for (const char* name : {"Frame1", "cmdOK", "txtName"}) {
        expectFace(name, {"MS Sans Serif", 8.25f, false});
    }
    label.SetFontSize(24.0f);
    EXPECT_FLOAT_EQ(label.FontSize(), 24.0f);
    expectFace("lblTitle", {"Arial", 24.0f, true});
}

// A field hands back exactly the bytes it was given, whatever they are, until the user changes
// it; Change is raised inside every write that changes the text, and for the user's edits.
TYPED_TEST_P(FormsContract, ATextBoxKeepsItsBytesAndRaisesChangeOncePerChange) {
    auto form = this->MakeForm();
    TextBox& box = form->AddTextBox({"txtName", {120, 120, 3000, 300}, 0});
    std::vector<std::string> seen;
    box.Change = [&] { seen.push_back(box.Text()); };
    form->Show();
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"Latin-1", "caf\xe9 cr\xe8me"},
        {"bytes no code page shows", std::string("\x81\x8d\x9d\xff", 4)},
        {"UTF-8", "Caf\xc3\xa9"},
        {"cut inside a character", "Caf\xc3"},
        {"past a NUL the field cannot show", std::string("shown\0hidden", 12)},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        box.SetText("x");
        seen.clear();
        box.SetText(bytes);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], bytes) << "read inside the write";
        EXPECT_EQ(box.Text(), bytes);
        box.SetText(bytes);
        EXPECT_EQ(seen.size(), 1u) << "the same bytes again raised a change";
    }
    // Other bytes that the field shows alike are another text.
    box.SetText("Caf\xe9");
    seen.clear();
    box.SetText("Caf\xe8");
    EXPECT_EQ(box.Text(), "Caf\xe8");
    EXPECT_EQ(seen.size(), 1u);

    box.SetText("shown");
    seen.clear();
    this->layer.TypeAtEnd(*form, "txtName", " typed");
    EXPECT_EQ(box.Text(), "shown typed");
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), "shown typed");
}

// A list raises Click for the user's selection only; a selection made by code raises none, and
// Clear leaves no row selected. A drop-down list starts with no row selected and takes only rows
// it has.
TYPED_TEST_P(FormsContract, AListRaisesClickForTheUsersSelectionOnly) {
    auto form = this->MakeForm();
    ListBox& list = form->AddListBox({"lstPrograms", {120, 120, 3000, 1500}, 0});
    ComboBox& combo = form->AddComboBox(
        {"Combo1", {120, 1800, 3000, 315}, 1, {"Normal", "Minimized", "Maximized"}});
    int clicks = 0;
    list.Click = [&] { ++clicks; };
    for (const char* row : {"first", "second", "third"}) list.AddItem(row);
    EXPECT_EQ(list.ListCount(), 3);
    EXPECT_EQ(list.List(1), "second");
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(list.SelCount(), 0);

    list.SetListIndex(1);
    EXPECT_EQ(list.ListIndex(), 1);
    EXPECT_EQ(list.SelCount(), 1);
    EXPECT_EQ(clicks, 0) << "a selection by code raised a click";
    form->Show();
    this->layer.SelectRow(*form, "lstPrograms", 2);
    EXPECT_EQ(list.ListIndex(), 2);
    EXPECT_EQ(clicks, 1);
    list.SetListIndex(-1);
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(list.SelCount(), 0);
    list.SetListIndex(1);
    list.Clear();
    EXPECT_EQ(list.ListCount(), 0);
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(clicks, 1);

    EXPECT_EQ(combo.ListIndex(), -1);
    combo.SetListIndex(2);
    EXPECT_EQ(combo.ListIndex(), 2);
    combo.SetListIndex(3);
    EXPECT_EQ(combo.ListIndex(), -1);
}

REGISTER_TYPED_TEST_SUITE_P(FormsContract, OnlyAClickOnTheFormsOwnSurfaceIsAFormClick,
                            TheCloseBoxAsksTheOwnerAndAFormMayUnloadItselfInItsHandler,
                            ATimerTicksOnlyWhileEnabledWithAnInterval,
                            EnterPressesTheFocusedButtonElseTheDefaultAndEscTheCancelButton,
                            AModalFormReturnsWhenUnloadedInsideItsLoop,
                            ALabelHasItsOwnFaceAndOtherControlsTheFormsFace,
                            ATextBoxKeepsItsBytesAndRaisesChangeOncePerChange,
                            AListRaisesClickForTheUsersSelectionOnly);

}  // namespace ostrevane::forms_contract
