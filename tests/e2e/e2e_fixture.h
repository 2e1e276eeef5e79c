#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/e2e_session.h"

namespace ostrevane::e2e {

// A test on an X desktop session of its own, named after the test so that its screenshots and
// logs in the artefact folder say which test made them. Derived fixtures write the list file and
// the programs it starts in their constructors; the test starts the tray and the program.
class EndToEndTest : public ::testing::Test {
protected:
    EndToEndTest() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        session_ = std::make_unique<E2eSession>(
            std::string(test->test_suite_name()) + "-" + test->name(), OSTREVANE_E2E_ARTEFACTS);
    }

    // The list file the program finds beside its copy of the executable.
    std::filesystem::path ListFile() const { return session_->AppFolder() / "Progams.lst"; }
    void WriteList(const std::string& bytes) const {
        std::ofstream(ListFile(), std::ios::binary) << bytes;
    }
    // A file's bytes; "" when it cannot be read.
    static std::string Bytes(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // One line of the list file as the program writes it.
    static std::string Record(const std::string& name, const std::string& path, int style) {
        return "\"" + name + "\",\"" + path + "\"," + std::to_string(style) + "\r\n";
    }

    // A script in the session's folder that writes its arguments to Marker(name) when it runs.
    std::filesystem::path WriteMarkerScript(const std::string& name) const {
        const std::filesystem::path script = session_->Root() / (name + ".sh");
        std::ofstream(script) << "#!/bin/sh\necho \"$@\" > \"" << Marker(name).string() << "\"\n";
        chmod(script.c_str(), 0755);
        return script;
    }
    std::filesystem::path Marker(const std::string& name) const {
        return session_->Root() / (name + ".ran");
    }

    // The program's icon in the tray, once it is there.
    std::optional<WindowInfo> WaitForIcon(std::chrono::milliseconds timeout = 15s) const {
        std::optional<WindowInfo> icon;
        WaitUntil([&] { return (icon = session_->TrayIcon("Ostrevane")).has_value(); }, timeout);
        return icon;
    }
    // The program's windows that are not in the tray: the splash, the popup, boxes, forms.
    std::vector<WindowInfo> WindowsOutsideTray() const {
        std::vector<WindowInfo> outside;
        const auto panel = session_->TrayPanel();
        for (const WindowInfo& window : session_->Windows("Ostrevane")) {
            if (!panel || !window.Inside(*panel)) outside.push_back(window);
        }
        return outside;
    }

    // Opens the popup on the tray icon: the program's only small window outside the tray.
    void OpenPopup() const {
        const auto icon = WaitForIcon();
        ASSERT_TRUE(icon.has_value()) << "the icon never reached the tray";
        session_->MoveMouse(icon->CenterX(), icon->CenterY());
        session_->Click(3);
        const auto popupShown = [&] {
            const auto windows = WindowsOutsideTray();
            return std::any_of(windows.begin(), windows.end(), [](const WindowInfo& window) {
                return window.width < 250 || window.height < 250;
            });
        };
        ASSERT_TRUE(WaitUntil(popupShown, 5s)) << "no popup";
    }
    // Opens the popup and chooses an item counted from the bottom (1: Exit).
    void ChooseFromBottom(int fromBottom) const {
        OpenPopup();
        std::vector<std::string> keys(static_cast<std::size_t>(fromBottom), "Up");
        keys.push_back("Return");
        session_->Keys(keys);
    }

    std::unique_ptr<E2eSession> session_;
};

}  // namespace ostrevane::e2e
