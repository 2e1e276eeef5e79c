#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "e2e/e2e_session.h"
#include "e2e/wayland_programs.h"
#include "e2e/wayland_session.h"

namespace ostrevane::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A second start on Wayland, where the running program may not open its popup at the pointer
// by itself: the popup's items come in a window of their own, chosen with the keyboard, with a
// tray or without one.
class PopupOnWayland : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        session_ = std::make_unique<WaylandSession>(std::string("wayland-") + test->name(),
                                                    ArtefactFolder());
        const fs::path script = session_->Root() / "first.sh";
        std::ofstream(script) << "#!/bin/sh\necho \"$@\" > \"" << Marker().string() << "\"\n";
        chmod(script.c_str(), 0755);
        std::ofstream(session_->AppFolder() / "Progams.lst", std::ios::binary)
            << "\"&First\",\"" << script.string() << " one\",0\r\n"
            << "\"Second\",\"/bin/true\",0\r\n";
    }

    fs::path Marker() const { return session_->Root() / "first.ran"; }

    bool AnyProgramWindow() const {
        for (const SwayWindow& window : session_->Windows()) {
            if (window.appId == "ostrevane") return true;
        }
        return false;
    }
    // The program started, showed its splash and handed over to the tray form.
    void StartProgramAndWaitForTheTrayForm() {
        session_->StartProgram(ProgramUnderTest());
        ASSERT_TRUE(WaitUntil([&] { return AnyProgramWindow(); }, 20s)) << "no splash";
        ASSERT_TRUE(WaitUntil([&] { return !AnyProgramWindow(); }, 20s)) << "the splash stayed";
    }
    // Starts the program again; it hands its request over and ends at once.
    void SecondStart(const std::vector<std::string>& arguments) {
        const auto started = Clock::now();
        EXPECT_EQ(session_->StartAgain(arguments), 0);
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
        RecordProperty("second_start_ms", static_cast<int>(took.count()));
    }
    std::optional<SwayWindow> WaitForChooser() const {
        std::optional<SwayWindow> found;
        WaitUntil([&] {
            for (const SwayWindow& window : session_->Windows()) {
                if (window.appId == "ostrevane" && window.name == "Ostrevane") found = window;
            }
            return found && found->focused;
        });
        return found;
    }
    bool ChooserGone() const {
        return WaitUntil([&] { return !AnyProgramWindow(); });
    }

    std::unique_ptr<WaylandSession> session_;
};

TEST_F(PopupOnWayland, ASecondStartShowsTheItemsAndTheOneTypedStarts) {
    session_->StartHost();
    StartProgramAndWaitForTheTrayForm();

    SecondStart({});
    const auto chooser = WaitForChooser();
    ASSERT_TRUE(chooser.has_value()) << "no window with the popup's items";
    EXPECT_TRUE(chooser->focused) << "the window did not get the keyboard";
    // A window of its own, small, and inside the output.
    EXPECT_LT(chooser->width, 1024 / 2 + 1);
    EXPECT_LE(chooser->x + chooser->width, 1024);
    EXPECT_LE(chooser->y + chooser->height, 768);
    session_->Screenshot("items");

    // The entry's name narrows the list to it; Enter starts it.
    session_->Keys({"f", "i", "r", "Return"});
    const std::optional<std::string> arguments = WaitForLine(Marker());
    EXPECT_TRUE(arguments.has_value()) << "the entry did not start";
    EXPECT_TRUE(ChooserGone()) << "the window stayed after the choice";
    EXPECT_EQ(arguments.value_or(""), "one");
    EXPECT_TRUE(session_->ProgramRunning());
}

TEST_F(PopupOnWayland, WithoutATrayTheItemsStillComeEscapeClosesThemAndExitEnds) {
    StartProgramAndWaitForTheTrayForm();

    SecondStart({"--menu"});
    ASSERT_TRUE(WaitForChooser().has_value()) << "no window with the popup's items";
    session_->Keys({"Down", "Escape"});
    EXPECT_TRUE(ChooserGone()) << "Escape did not close the window";
    EXPECT_FALSE(fs::exists(Marker()));
    EXPECT_TRUE(session_->ProgramRunning());

    // Again, and this time the fixed item at the end of the list.
    SecondStart({});
    ASSERT_TRUE(WaitForChooser().has_value()) << "the window did not come a second time";
    session_->Screenshot("items");
    session_->Keys({"Page_Down", "Page_Down", "Return"});
    EXPECT_EQ(session_->WaitForProgramExit(), 0) << "Exit Ostrel did not end the program";
    EXPECT_FALSE(fs::exists(Marker()));
}

}  // namespace
}  // namespace ostrevane::e2e
