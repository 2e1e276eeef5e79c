#include "editor/frm_edit_layout.h"

namespace ostrevane {

namespace {

ButtonSpec Button(std::string name, TwipsRect rect, std::string caption, int tabIndex,
                  std::string toolTip = {}) {
    ButtonSpec design;
    design.name = std::move(name);
    design.rect = rect;
    design.caption = std::move(caption);
    design.tabIndex = tabIndex;
    design.toolTip = std::move(toolTip);
    return design;
}

LabelSpec Caption(std::string name, TwipsRect rect, std::string caption) {
    LabelSpec design;
    design.name = std::move(name);
    design.rect = rect;
    design.caption = std::move(caption);
    return design;
}

TextBoxSpec Field(std::string name, TwipsRect rect, int tabIndex) {
    TextBoxSpec design;
    design.name = std::move(name);
    design.rect = rect;
    design.tabIndex = tabIndex;
    return design;
}

}  // namespace

FrmEditControls CreateFrmEditControls(FormsRuntime& forms) {
    FrmEditControls c;

    FormSpec window;
    window.name = "frmEdit";
    window.caption = "Ostrevane";
    window.clientWidth = 4710;
    window.clientHeight = 4200;
    // A window the user works in: listed in the task bar and reached by the window switcher.
    window.showInTaskbar = true;
    c.form = forms.CreateForm(window);
    Form& form = *c.form;

    FrameSpec frameSpec;
    frameSpec.name = "Frame1";
    frameSpec.rect = {120, 120, 4455, 3495};
    frameSpec.caption = "Edit Program List";
    c.Frame1 = &form.AddFrame(frameSpec);

    c.cmdHelp = &form.AddButton(Button("cmdHelp", {2160, 3720, 1095, 375}, "Help", 1));
    c.cmdDone = &form.AddButton(Button("cmdDone", {3360, 3720, 1095, 375}, "Done!", 0));

    // The rest lies in the frame, placed relative to it.
    Frame* frame = c.Frame1;
    ListBoxSpec listSpec;
    listSpec.name = "lstPrograms";
    listSpec.rect = {600, 480, 2415, 840};
    listSpec.tabIndex = 12;
    c.lstPrograms = &form.AddListBox(listSpec, frame);
    c.cmdRemove = &form.AddButton(
        Button("cmdRemove", {3240, 480, 1095, 375}, "Remove", 2,
               "select a program from the box on the left and press this to remove that program"),
        frame);
    c.cmdEdit = &form.AddButton(
        Button("cmdEdit", {3240, 960, 1095, 375}, "Edit", 3,
               "select a program from the box on the left and press this button to edit it"),
        frame);
    c.Label1 = &form.AddLabel(Caption("Label1", {120, 1560, 495, 255}, "Name"), frame);
    c.txtName = &form.AddTextBox(Field("txtName", {600, 1560, 2415, 285}, 7), frame);
    c.cmdAdd_Apply =
        &form.AddButton(Button("cmdAdd_Apply", {3240, 1560, 1095, 375}, "Add", 4), frame);
    c.Label2 = &form.AddLabel(Caption("Label2", {120, 2040, 495, 255}, "Path"), frame);
    c.txtPath = &form.AddTextBox(Field("txtPath", {600, 2040, 2415, 285}, 8), frame);
    c.cmdCancel = &form.AddButton(Button("cmdCancel", {3240, 2040, 1095, 375}, "Cancel", 5), frame);
    c.cmdBrowse = &form.AddButton(Button("cmdBrowse", {2280, 2400, 735, 255}, "Browse", 10), frame);
    c.Label3 = &form.AddLabel(Caption("Label3", {120, 2760, 495, 255}, "Run"), frame);
    ComboBoxSpec comboSpec;
    comboSpec.name = "Combo1";
    comboSpec.rect = {600, 2760, 2415, 315};
    comboSpec.tabIndex = 13;
    comboSpec.items = {"Normal Window", "Minimized", "Maximized"};
    c.Combo1 = &form.AddComboBox(comboSpec, frame);

    // Never shown on the window; a fresh one at every load starts with an empty FileName.
    c.comBrowse = &form.AddFileOpenDialog("comBrowse");

    form.SetFocusTo("cmdDone");
    return c;
}

}  // namespace ostrevane
