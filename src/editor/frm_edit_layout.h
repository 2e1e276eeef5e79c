#pragma once

#include <memory>

#include "platform/forms.h"

namespace ostrevane {

// The editor window as laid out at every load: the window itself and every control on it,
// with its place, size, caption, focus order and tool-tip.
struct FrmEditControls {
    std::unique_ptr<Form> form;
    Frame* Frame1 = nullptr;
    CommandButton* cmdHelp = nullptr;
    CommandButton* cmdDone = nullptr;
    ListBox* lstPrograms = nullptr;
    CommandButton* cmdRemove = nullptr;
    CommandButton* cmdEdit = nullptr;
    Label* Label1 = nullptr;
    TextBox* txtName = nullptr;
    CommandButton* cmdAdd_Apply = nullptr;
    Label* Label2 = nullptr;
    TextBox* txtPath = nullptr;
    CommandButton* cmdCancel = nullptr;
    CommandButton* cmdBrowse = nullptr;
    Label* Label3 = nullptr;
    ComboBox* Combo1 = nullptr;
    FileOpenDialog* comBrowse = nullptr;
};

// Creates the window hidden, with its controls in their layout state; no handler is connected.
FrmEditControls CreateFrmEditControls(FormsRuntime& forms);

}  // namespace ostrevane
