#include "editor/frm_edit.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "list/list_file.h"
#include "list/module1.h"
#include "platform/message_box.h"
#include "runtime/int16.h"
#include "runtime/runtime_error.h"

namespace ostrevane {

namespace {

// A change made to the list file by someone else took away the entry the user acted on.
constexpr const char* kNotAppliedChangedOnDisk =
    "That program was changed or removed in the program list file by another program meanwhile. "
    "Nothing was changed; your text is still in the fields. To use it, select the program it is "
    "for and press Apply; to drop it, press Cancel.";
constexpr const char* kNotRemovedChangedOnDisk =
    "That program was changed or removed in the program list file by another program meanwhile. "
    "Nothing was removed.";
constexpr const char* kInvalidEntry = "Invalid Entry! Please enter all required information";

// The help box's text, one paragraph.
constexpr const char* kHelpText =
    "Use this dialog to change the programs in your list. To delete a program from the list "
    "simply select it from the list and press remove. To edit an existing program simply select "
    "it from the list and press edit then make the changes in the boxes below and press apply "
    "changes. "
    "To add a new program simply type the required information in the boxes provided and press "
    "add. When "
    "you have finished making your changes press done!";

// A character a name or path cannot hold, as the warning box names it: "a tab" is removed as
// "the tab", "a line break (CR)" as "the line break".
struct UnstorableCharacter {
    std::string described;  // with its article and, where it helps, its code
    std::string removed;    // what the user is asked to remove
};

// The list file writes names and paths between double quotes with no escaping, so a text that
// holds one would not read back; a control character (a line break pasted with the text above
// all) would split the record or hide in it unseen. The first such character is named.
std::optional<UnstorableCharacter> FirstUnstorableCharacter(const std::string& text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
            case '"':
                return UnstorableCharacter{"a double quote (\")", "double quote"};
            case '\r':
                return UnstorableCharacter{"a line break (CR)", "line break"};
            case '\n':
                return UnstorableCharacter{"a line break (LF)", "line break"};
            case '\t':
                return UnstorableCharacter{"a tab", "tab"};
            case 0x00:
                return UnstorableCharacter{"a null character (NUL)", "null character"};
            case 0x7F:
                return UnstorableCharacter{"a delete character (DEL)", "delete character"};
            default:
                break;
        }
        if (byte < 0x20) {
            constexpr char kHex[] = "0123456789ABCDEF";
            return UnstorableCharacter{
                std::string("a control character (0x") + kHex[byte >> 4] + kHex[byte & 0xF] + ")",
                "control character"};
        }
    }
    return std::nullopt;
}

}  // namespace

frmEdit::frmEdit(Services services) : services_(services) {}

frmEdit::~frmEdit() {
    if (IsLoaded()) Unload();
}

void frmEdit::Show() {
    if (!IsLoaded()) Load();
    window_.form->Show();
}

void frmEdit::Load() {
    window_ = CreateFrmEditControls(services_.forms);
    ConnectHandlers();
    Form_Load();
}

void frmEdit::Unload() {
    if (!IsLoaded()) return;
    // No event of the window follows its unload: the handlers go before the controls do.
    FrmEditControls closing = std::move(window_);
    window_ = {};
    closing.form->CloseRequested = nullptr;
    closing.txtName->Change = nullptr;
    closing.lstPrograms->Click = nullptr;
    for (CommandButton* button :
         {closing.cmdHelp, closing.cmdDone, closing.cmdRemove, closing.cmdEdit,
          closing.cmdAdd_Apply, closing.cmdCancel, closing.cmdBrowse}) {
        button->Click = nullptr;
    }
    closing.form.reset();
}

void frmEdit::ConnectHandlers() {
    FrmEditControls& c = window_;
    c.txtName->Change = [this] { txtName_Change(); };
    c.lstPrograms->Click = [this] { lstPrograms_click(); };
    c.cmdEdit->Click = [this] { cmdEdit_Click(); };
    c.cmdAdd_Apply->Click = [this] { cmdAdd_Apply_Click(); };
    c.cmdRemove->Click = [this] { cmdRemove_Click(); };
    c.cmdCancel->Click = [this] { cmdCancel_Click(); };
    c.cmdBrowse->Click = [this] { cmdBrowse_Click(); };
    c.cmdHelp->Click = [this] { cmdHelp_Click(); };
    c.cmdDone->Click = [this] { cmdDone_Click(); };
    // The close box unloads the window just as "Done!" does.
    c.form->CloseRequested = [this] { Unload(); };
}

void frmEdit::Form_Load() {
    clr();
    window_.cmdRemove->SetEnabled(false);
    window_.cmdEdit->SetEnabled(false);
    window_.cmdAdd_Apply->SetEnabled(false);
    Populate_List();
}

void frmEdit::clr() {
    if (!IsLoaded()) return;
    // Emptying a name that held text raises txtName_Change, which enables Add/Apply; callers
    // that want the button disabled disable it afterwards.
    window_.txtName->SetText("");
    window_.txtPath->SetText("");
    window_.Combo1->SetListIndex(0);
}

void frmEdit::Populate_List() {
    if (!IsLoaded()) return;
    selectedLostToReload_.reset();
    ListBox& box = *window_.lstPrograms;
    box.Clear();
    // An empty list has no upper bound: asking for it fails, and the box stays empty.
    WithErrorTrap(
        [&] {
            const int n = services_.list.UBound();
            for (int i = 1; i <= n; ++i) {
                box.AddItem(services_.list.ProgName(static_cast<std::int16_t>(i)));
            }
        },
        [](int) {});
    window_.cmdRemove->SetEnabled(false);
    window_.cmdEdit->SetEnabled(false);
}

void frmEdit::txtName_Change() {
    window_.cmdAdd_Apply->SetEnabled(true);
    window_.cmdCancel->SetEnabled(true);
}

void frmEdit::lstPrograms_click() {
    selectedLostToReload_.reset();
    const bool selected = window_.lstPrograms->SelCount() > 0;
    window_.cmdRemove->SetEnabled(selected);
    window_.cmdEdit->SetEnabled(selected);
}

void frmEdit::cmdEdit_Click() {
    const std::int16_t p = SelectedPosition();
    window_.txtName->SetText(services_.list.ProgName(p));
    window_.txtPath->SetText(services_.list.ProgPath(p));
    // A run style outside the three rows (a hand-edited list file) leaves the box without a
    // selection; Apply then keeps the stored value unless the user picks a row.
    window_.Combo1->SetListIndex(services_.list.ProgStyle(p));
    window_.cmdAdd_Apply->SetCaption("Apply");
}

void frmEdit::cmdAdd_Apply_Click() {
    // One command: a failure to save is reported once, however many saves it makes.
    const Module1::UserAction action(services_.list);
    if (window_.cmdAdd_Apply->Caption() == "Add") {
        AddMode();
    } else {
        ApplyMode();
    }
}

void frmEdit::AddMode() {
    const std::string name = window_.txtName->Text();
    const std::string path = window_.txtPath->Text();
    if (name.empty() || path.empty()) {
        window_.cmdAdd_Apply->SetEnabled(false);
        services_.boxes.MsgBox(kInvalidEntry, vbOKOnly);
        return;
    }
    if (RefusedForUnstorableCharacter() || RefusedForFullList()) return;
    services_.list.AddProgram(name, path, ToInt16(window_.Combo1->ListIndex()));
    // A failed save warns in a box; the program may have been ended while it was open, and the
    // second save must not follow.
    if (!StillOpen()) return;
    clr();
    // Disabled after clr, whose emptying of the name enabled it.
    window_.cmdAdd_Apply->SetEnabled(false);
    services_.list.RefreshAll();
}

void frmEdit::ApplyMode() {
    if (RefusedForUnstorableCharacter()) return;
    // The entry being edited was changed or removed in the file: it may be back by now.
    if (selectedLostToReload_) services_.list.ReloadIfChangedOnDisk();
    if (!StillOpen()) return;
    if (selectedLostToReload_) {
        services_.boxes.MsgBox(kNotAppliedChangedOnDisk, vbExclamation);
        return;
    }
    if (window_.lstPrograms->ListIndex() >= 0) {
        const std::int16_t p = SelectedPosition();
        // No row in the run-style box means the user has not picked one since Edit found a
        // stored value outside the three rows: that value stays.
        const int row = window_.Combo1->ListIndex();
        const std::int16_t style = row >= 0 ? ToInt16(row) : services_.list.ProgStyle(p);
        if (!services_.list.ReplaceProgram(window_.txtName->Text(), window_.txtPath->Text(), style,
                                           p)) {
            // Someone else changed or removed that entry in the list file meanwhile: the user's
            // text stays in the fields, and nothing is written over the other change.
            services_.boxes.MsgBox(kNotAppliedChangedOnDisk, vbExclamation);
            return;
        }
    }
    services_.list.RefreshAll();
    if (!StillOpen()) return;
    clr();
    window_.cmdAdd_Apply->SetCaption("Add");
}

bool frmEdit::RefusedForUnstorableCharacter() {
    const char* field = "name";
    std::optional<UnstorableCharacter> found = FirstUnstorableCharacter(window_.txtName->Text());
    if (!found) {
        field = "path";
        found = FirstUnstorableCharacter(window_.txtPath->Text());
    }
    if (!found) return false;
    services_.boxes.MsgBox(std::string("The ") + field + " holds " + found->described +
                               ", which the program list cannot store. Please remove the " +
                               found->removed + " and try again.",
                           vbExclamation);
    return true;
}

bool frmEdit::RefusedForFullList() {
    if (services_.list.Count() < kMaxListEntries) return false;
    services_.boxes.MsgBox(
        "The program list is full: it can hold no more than 32,767 programs. Remove a program "
        "before adding another.",
        vbExclamation);
    return true;
}

void frmEdit::cmdRemove_Click() {
    const std::string prompt = "Are you sure you want to remove " +
                               services_.list.ProgName(SelectedPosition()) + " from the menu?";
    const Module1::UserAction action(services_.list);
    if (services_.boxes.MsgBox(prompt, vbOKCancelQuestion) == vbCancel || !StillOpen()) return;
    // The list may have been read again while the box was open; the selection followed the
    // entry, and is gone if the entry is.
    if (window_.lstPrograms->ListIndex() < 0 || !services_.list.RemoveProgram(SelectedPosition())) {
        if (StillOpen()) services_.boxes.MsgBox(kNotRemovedChangedOnDisk, vbExclamation);
    }
}

void frmEdit::ListReloaded(const std::function<EntryIdentity(std::int16_t)>& identityBefore) {
    if (!IsLoaded()) return;
    const int selected = window_.lstPrograms->ListIndex();
    std::optional<EntryIdentity> followed = selectedLostToReload_;
    if (selected >= 0) followed = identityBefore(static_cast<std::int16_t>(selected + 1));
    // The fields and the mode stay; the box shows the list as it is now.
    Populate_List();
    if (!followed) return;
    const std::int16_t position = services_.list.PositionOf(*followed);
    if (position == 0) {
        selectedLostToReload_ = std::move(followed);
        return;
    }
    window_.lstPrograms->SetListIndex(position - 1);
    lstPrograms_click();
}

void frmEdit::cmdCancel_Click() {
    clr();
    window_.cmdAdd_Apply->SetEnabled(false);
    window_.cmdAdd_Apply->SetCaption("Add");
}

void frmEdit::cmdBrowse_Click() {
    FileOpenDialog& dialog = *window_.comBrowse;
    dialog.SetDialogTitle("Choose Program");
    dialog.SetFilter("Programs |*.exe");
    dialog.ShowOpen();
    if (!StillOpen()) return;
    // A cancelled dialog leaves FileName as it was: the file chosen last, or "".
    window_.txtPath->SetText(dialog.FileName());
}

void frmEdit::cmdHelp_Click() { services_.boxes.MsgBox(kHelpText, vbOKOnly); }

void frmEdit::cmdDone_Click() { Unload(); }

bool frmEdit::StillOpen() const { return IsLoaded() && !services_.forms.HasEnded(); }

std::int16_t frmEdit::SelectedPosition() const {
    return AddInt16(ToInt16(window_.lstPrograms->ListIndex()), 1);
}

}  // namespace ostrevane
