#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <thread>

#include "e2e/e2e_fixture.h"

namespace ostrevane::e2e {
namespace {

namespace fs = std::filesystem;

// A second start on the same list while the program runs on a desktop with an XEmbed tray.
class InstanceEndToEnd : public EndToEndTest {
protected:
    InstanceEndToEnd() {
        WriteList(Record("First", "/bin/true", 0));
        session_->StartTray();
    }

    std::size_t IconsInTray() const {
        const auto panel = session_->TrayPanel();
        std::size_t icons = 0;
        for (const WindowInfo& window : session_->Windows("Ostrevane")) {
            if (panel && window.Inside(*panel)) ++icons;
        }
        return icons;
    }
};

TEST_F(InstanceEndToEnd, ASecondStartOpensTheRunningCopysPopupAndEndsAtOnce) {
    session_->StartProgram(OSTREVANE_EXECUTABLE);
    ASSERT_TRUE(WaitForIcon().has_value());
    session_->MoveMouse(300, 300);

    const E2eSession::SecondStart second = session_->StartAgain();
    EXPECT_EQ(second.status, 0) << second.output;
    EXPECT_LT(second.took, 1000ms);
    EXPECT_TRUE(WaitUntil([&] { return !WindowsOutsideTray().empty(); }, 5s))
        << "the running copy opened no popup";
    session_->Screenshot("popup");
    const WindowInfo popup = WindowsOutsideTray().front();
    // At the pointer.
    EXPECT_LE(std::abs(popup.x - 300), 40);
    EXPECT_LE(std::abs(popup.y - 300), 40);
    EXPECT_EQ(IconsInTray(), 1u);
    session_->Keys({"Escape"});
    EXPECT_TRUE(session_->ProgramRunning());
}

TEST_F(InstanceEndToEnd, EditOpensTheEditorOfTheRunningCopy) {
    session_->StartProgram(OSTREVANE_EXECUTABLE);
    ASSERT_TRUE(WaitForIcon().has_value());
    const E2eSession::SecondStart second = session_->StartAgain({"--edit"});
    EXPECT_EQ(second.status, 0) << second.output;
    std::optional<WindowInfo> editor;
    // The editor is the program's only window of its size (4710 x 4200 twips at 96 dpi).
    EXPECT_TRUE(WaitUntil(
        [&] {
            for (const WindowInfo& window : WindowsOutsideTray()) {
                if (window.width == 314 && window.height == 280) editor = window;
            }
            return editor.has_value();
        },
        5s));
    session_->Screenshot("editor");
    EXPECT_EQ(IconsInTray(), 1u);
}

TEST_F(InstanceEndToEnd, ACopyThatWasKilledLeavesNothingThatBlocksTheNextStart) {
    session_->StartProgram(OSTREVANE_EXECUTABLE);
    ASSERT_TRUE(WaitForIcon().has_value());
    session_->SignalProgram(SIGKILL);
    session_->WaitForProgramExit();
    ASSERT_TRUE(WaitUntil([&] { return !session_->TrayIcon("Ostrevane").has_value(); }, 5s));

    session_->StartProgram(OSTREVANE_EXECUTABLE);
    EXPECT_TRUE(WaitForIcon().has_value())
        << "the stale lock or socket kept the program from starting";
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(session_->ProgramRunning());
    // And it is the running copy that later starts find.
    EXPECT_EQ(session_->StartAgain().status, 0);
    EXPECT_TRUE(WaitUntil([&] { return !WindowsOutsideTray().empty(); }, 5s));
}

// A copy that is stopped takes no request; the later start says so after its wait, and when the
// copy goes on, the request its user was told had failed is not carried out.
TEST_F(InstanceEndToEnd, ARequestTheStoppedCopyDidNotTakeIsNotCarriedOutLater) {
    session_->StartProgram(OSTREVANE_EXECUTABLE);
    ASSERT_TRUE(WaitForIcon().has_value());
    session_->SignalProgram(SIGSTOP);
    const E2eSession::SecondStart late = session_->StartAgain();
    session_->SignalProgram(SIGCONT);
    EXPECT_EQ(late.status, 1) << late.output;
    EXPECT_NE(late.output.find("did not answer"), std::string::npos) << late.output;

    // Nothing that could be awaited says "not carried out": the popup would open within a moment
    // of the copy going on, so a while without it does.
    EXPECT_FALSE(WaitUntil([&] { return !WindowsOutsideTray().empty(); }, 2s))
        << "the request the later start gave up on was carried out";
    session_->Screenshot("after-late-request");
    // The copy goes on taking requests.
    const E2eSession::SecondStart edit = session_->StartAgain({"--edit"});
    EXPECT_EQ(edit.status, 0) << edit.output;
}

}  // namespace
}  // namespace ostrevane::e2e
