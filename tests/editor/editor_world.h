/*
 * Builds the editor around a program list held in memory, so that tests can act as the user and
 * then look at the window, the files, the message boxes and the launch items. The constructor
 * first wires the list's hooks to the editor and to launchItems, then loads the initial entries by
 * way of a list file. The accessors look up the form and its controls by name on each call and
 * keep no reference to them.
 */
#pragma once

#include <string>
#include <vector>

#include "editor/frm_edit.h"
#include "list/list_file.h"
#include "list/module1.h"
#include "platform/memory/memory_file_system.h"
#include "platform/memory/memory_forms.h"
#include "platform/memory/memory_message_boxes.h"
#include "platform/memory/memory_windows_folder.h"

namespace ostrevane {

// The editor with everything it talks to, in memory: the program list loaded from a list file,
// launch items rebuilt the way the tray rebuilds them, and the hooks wired as the program wires
// them.
class EditorWorld {
public:
    static constexpr const char* kListPath = "/opt/ostrevane/Progams.lst";

    explicit EditorWorld(const std::vector<Entry>& initial) {
        list.Hooks().ClearLaunchMenu = [this] { launchItems.clear(); };
        list.Hooks().BuildLaunchMenu = [this] {
            for (const Entry& entry : list.Entries()) launchItems.push_back(entry.name);
        };
        list.Hooks().Populate_List = [this] { frmEdit.Populate_List(); };
        list.Hooks().ListReloaded = [this](const auto& identityBefore) {
            frmEdit.ListReloaded(identityBefore);
        };
        // An empty list writes no file and loads nothing. BuildLaunchMenu only appends, so a
        // rebuild has to clear launchItems first; here they are still empty.
        if (!initial.empty()) {
            files.Put(kListPath, FormatListFile(initial));
            list.LoadList();
            list.Hooks().BuildLaunchMenu();
        }
    }

    MemoryForm& Window() const { return forms.Get("frmEdit"); }
    template <typename T>
    T& Control(const std::string& name) const {
        return Window().Get<T>(name);
    }
    MemoryButton& Button(const std::string& name) const { return Control<MemoryButton>(name); }
    MemoryTextBox& Name() const { return Control<MemoryTextBox>("txtName"); }
    MemoryTextBox& Path() const { return Control<MemoryTextBox>("txtPath"); }
    MemoryListBox& Programs() const { return Control<MemoryListBox>("lstPrograms"); }
    MemoryComboBox& RunStyle() const { return Control<MemoryComboBox>("Combo1"); }
    MemoryFileOpenDialog& Browser() const { return Control<MemoryFileOpenDialog>("comBrowse"); }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const Entry& entry : list.Entries()) names.push_back(entry.name);
        return names;
    }

    MemoryFormsRuntime forms;
    MemoryMessageBoxes boxes;
    MemoryFileSystem files;
    MemoryWindowsFolder windows;
    // Built after the services it refers to and before the editor that refers to it.
    Module1 list{{files, boxes, windows}, kListPath};
    ostrevane::frmEdit frmEdit{{forms, list, boxes}};
    std::vector<std::string> launchItems;
};

}  // namespace ostrevane
