#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "editor/frm_edit_layout.h"
#include "list/module1.h"

namespace ostrevane {

class MessageBoxes;

// The list editor: a modeless window in which the user adds, edits and removes the entries of
// the program list. It keeps no copy of the list; its state lives in its controls (the selected
// row, the entry fields, which buttons are enabled, and the mode, which is the caption of
// cmdAdd_Apply). Each load builds the window afresh from its layout.
class frmEdit {
public:
    struct Services {
        FormsRuntime& forms;
        Module1& list;
        MessageBoxes& boxes;
    };

    explicit frmEdit(Services services);
    // Destroys an open window without running any of its handlers (the program is ending).
    ~frmEdit();
    frmEdit(const frmEdit&) = delete;
    frmEdit& operator=(const frmEdit&) = delete;

    // Loads the window when it is not loaded (running Form_Load), then shows it modeless. A
    // window already loaded is brought forward as it is.
    void Show();
    // Closes the window; the next Show loads it afresh.
    void Unload();
    bool IsLoaded() const { return static_cast<bool>(window_.form); }

    // Refills the program box from the program list. Does nothing while the window is not
    // loaded, so the program list may call it at any time.
    void Populate_List();
    // Empties the entry fields.
    void clr();
    // The list was read again from its changed file: the box is refilled and the entry that was
    // selected stays selected wherever it now stands. One that is no longer there is still
    // looked for at every later reload; meanwhile Apply changes nothing and says why.
    void ListReloaded(const std::function<EntryIdentity(std::int16_t)>& identityBefore);

    // The window's controls while it is loaded; the form is null otherwise.
    const FrmEditControls& Controls() const { return window_; }

private:
    void Load();
    void ConnectHandlers();

    void Form_Load();
    void txtName_Change();
    void lstPrograms_click();
    void cmdEdit_Click();
    void cmdAdd_Apply_Click();
    void cmdRemove_Click();
    void cmdCancel_Click();
    void cmdBrowse_Click();
    void cmdHelp_Click();
    void cmdDone_Click();

    void AddMode();
    void ApplyMode();
    bool RefusedForUnstorableCharacter();
    bool RefusedForFullList();
    std::int16_t SelectedPosition() const;
    // After a wait in a nested loop (a message box, the file dialog): whether the handler may go
    // on, the window being still loaded and the program not ended meanwhile.
    bool StillOpen() const;

    Services services_;
    FrmEditControls window_;
    // The selected entry, when a reload of the list took it away (changed or removed in the
    // file). Kept until the user selects a row or the editor's own command refills the box.
    std::optional<EntryIdentity> selectedLostToReload_;
};

}  // namespace ostrevane
