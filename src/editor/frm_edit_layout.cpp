#include "editor/frm_edit_layout.h"

namespace ostrevane {

FrmEditControls CreateFrmEditControls(FormsRuntime& forms) {
    FrmEditControls c;

    c.form = forms.CreateForm({
        .name = "frmEdit",
        .caption = "Ostrevane",
        .clientWidth = 4710,
        .clientHeight = 4200,
        // A window the user works in: listed in the task bar and reached by the window switcher.
        .showInTaskbar = true,
    });
    Form& form = *c.form;

    c.Frame1 = &form.AddFrame(
        {.name = "Frame1", .rect = {120, 120, 4455, 3495}, .caption = "Edit Program List"});
    c.cmdHelp = &form.AddButton(
        {.name = "cmdHelp", .rect = {2160, 3720, 1095, 375}, .caption = "Help", .tabIndex = 1});
    c.cmdDone = &form.AddButton(
        {.name = "cmdDone", .rect = {3360, 3720, 1095, 375}, .caption = "Done!", .tabIndex = 0});

    // The rest lies in the frame, placed relative to it. Each label names the control beside it
    // for screen readers; the list, which has no label, is named on its own.
    Frame* frame = c.Frame1;
    c.lstPrograms = &form.AddListBox({.name = "lstPrograms",
                                      .rect = {600, 480, 2415, 840},
                                      .tabIndex = 12,
                                      .accessibleName = "Programs"},
                                     frame);
    c.cmdRemove = &form.AddButton(
        {.name = "cmdRemove",
         .rect = {3240, 480, 1095, 375},
         .caption = "Remove",
         .tabIndex = 2,
         .toolTip =
             "select a program from the box on the left and press this to remove that program"},
        frame);
    c.cmdEdit = &form.AddButton(
        {.name = "cmdEdit",
         .rect = {3240, 960, 1095, 375},
         .caption = "Edit",
         .tabIndex = 3,
         .toolTip = "select a program from the box on the left and press this button to edit it"},
        frame);
    c.Label1 = &form.AddLabel(
        {.name = "Label1", .rect = {120, 1560, 495, 255}, .caption = "Name", .labelFor = "txtName"},
        frame);
    c.txtName =
        &form.AddTextBox({.name = "txtName", .rect = {600, 1560, 2415, 285}, .tabIndex = 7}, frame);
    c.cmdAdd_Apply = &form.AddButton(
        {.name = "cmdAdd_Apply", .rect = {3240, 1560, 1095, 375}, .caption = "Add", .tabIndex = 4},
        frame);
    c.Label2 = &form.AddLabel(
        {.name = "Label2", .rect = {120, 2040, 495, 255}, .caption = "Path", .labelFor = "txtPath"},
        frame);
    c.txtPath =
        &form.AddTextBox({.name = "txtPath", .rect = {600, 2040, 2415, 285}, .tabIndex = 8}, frame);
    c.cmdCancel = &form.AddButton(
        {.name = "cmdCancel", .rect = {3240, 2040, 1095, 375}, .caption = "Cancel", .tabIndex = 5},
        frame);
    c.cmdBrowse = &form.AddButton(
        {.name = "cmdBrowse", .rect = {2280, 2400, 735, 255}, .caption = "Browse", .tabIndex = 10},
        frame);
    c.Label3 = &form.AddLabel(
        {.name = "Label3", .rect = {120, 2760, 495, 255}, .caption = "Run", .labelFor = "Combo1"},
        frame);
    c.Combo1 = &form.AddComboBox({.name = "Combo1",
                                  .rect = {600, 2760, 2415, 315},
                                  .tabIndex = 13,
                                  .items = {"Normal Window", "Minimized", "Maximized"}},
                                 frame);

    // Never shown on the window; a fresh one at every load starts with an empty FileName.
    c.comBrowse = &form.AddFileOpenDialog("comBrowse");

    form.SetFocusTo("cmdDone");
    return c;
}

}  // namespace ostrevane
