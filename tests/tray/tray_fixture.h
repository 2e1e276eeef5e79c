#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list/module1.h"
#include "platform/memory/memory_file_system.h"
#include "platform/memory/memory_forms.h"
#include "platform/memory/memory_message_boxes.h"
#include "platform/memory/memory_shell.h"
#include "platform/memory/memory_tray.h"
#include "platform/memory/memory_windows_folder.h"
#include "tray/frm_icon.h"

namespace ostrevane {

// The tray form on the in-memory desktop, with a list file the test writes before loading.
class TrayFixture : public ::testing::Test {
protected:
    static constexpr const char* kListFile = "/opt/ostrevane/Progams.lst";

    // The list rebuilds the launch items through the tray form, as the program wires them.
    TrayFixture() {
        module1.Hooks().ClearLaunchMenu = [this] { icon.ClearLaunchItems(); };
        module1.Hooks().BuildLaunchMenu = [this] { icon.BuildLaunchItems(); };
    }

    static std::string Record(const Entry& entry) {
        return "\"" + entry.name + "\",\"" + entry.path + "\"," + std::to_string(entry.style) +
               "\r\n";
    }
    void WriteList(const std::vector<Entry>& entries) {
        std::string bytes;
        for (const Entry& entry : entries) bytes += Record(entry);
        files.Put(kListFile, bytes);
    }
    // Entries named A, B, C ... whose paths start as shell programs.
    std::vector<Entry> Letters(int count) {
        std::vector<Entry> entries;
        for (int i = 0; i < count; ++i) {
            const std::string name(1, static_cast<char>('A' + i));
            entries.push_back({name, "/usr/bin/" + name, 0});
            shell.AddProgram("/usr/bin/" + name);
        }
        return entries;
    }

    // The popup as the user sees it when it opens next.
    MemoryTray::Popup Popup() { return tray.Shown(icon.mnuPopUp()); }
    void RightClickIcon() {
        tray.SendMouseMessage(icon.Pichook().hWnd(), 1, 516);
        tray.SendMouseMessage(icon.Pichook().hWnd(), 1, 517);
    }
    void Choose(const std::string& caption) {
        tray.ChooseInNextPopup(caption);
        RightClickIcon();
    }
    static MemoryTray::Popup FixedItems() {
        return {{"-", true, false},
                {"Edit Program List", false, false},
                {"About Ostrel", false, false},
                {"Exit Ostrel", false, true}};
    }
    static MemoryTray::Popup WithLaunchItems(const std::vector<std::string>& captions) {
        MemoryTray::Popup popup;
        for (const std::string& caption : captions)
            popup.push_back({caption, caption == "-", false});
        for (const auto& item : FixedItems()) popup.push_back(item);
        return popup;
    }

    MemoryFileSystem files;
    MemoryMessageBoxes boxes;
    MemoryWindowsFolder windowsFolder;
    MemoryFormsRuntime runtime;
    MemoryTray tray;
    MemoryShell shell;
    Module1 module1{{files, boxes, windowsFolder}, kListFile};
    frmIcon icon{{runtime, tray, tray, tray, shell, boxes}, module1};
};

}  // namespace ostrevane
