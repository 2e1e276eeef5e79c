#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "e2e/e2e_session.h"
#include "e2e/wayland_programs.h"
#include "e2e/wayland_session.h"

namespace ostrevane::e2e {
namespace {

namespace fs = std::filesystem;

// A start that a launcher gave an activation token: the window the start brings up (the running
// copy's editor or chooser, a first start's splash) takes the focus with that token, on a
// compositor that gives the program's new windows no focus by itself (sway told not to, while
// another program's window has it).
class ActivationOnWayland : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        session_ = std::make_unique<WaylandSession>(std::string("wayland-") + test->name(),
                                                    ArtefactFolder());
        session_->StartOtherWindow();
        ASSERT_TRUE(session_->WaitForWindow("Flower", 0, 20s)) << "no other window";
        ASSERT_TRUE(session_->SwayCommand("no_focus [app_id=\"ostrevane\"]"));
    }

    // The program started, with its launcher's `environment`, past its splash.
    void StartProgramAndWaitForTheTrayForm(
        const std::map<std::string, std::string>& environment = {}) {
        session_->StartProgram(ProgramUnderTest(), environment);
        ASSERT_TRUE(WaitUntil([&] { return ProgramWindow().has_value(); }, 20s)) << "no splash";
        ASSERT_TRUE(WaitUntil([&] { return !ProgramWindow().has_value(); }, 20s))
            << "the splash stayed";
    }

    // The program's window on the output, if it shows one (the splash, the editor, the chooser).
    std::optional<SwayWindow> ProgramWindow() const {
        for (const SwayWindow& window : session_->Windows()) {
            if (window.appId == "ostrevane" && window.width > 0) return window;
        }
        return std::nullopt;
    }
    // A later start with `option`, given `token` as its launcher's activation, if any.
    void StartAgain(const std::string& option, const std::string& token) {
        std::map<std::string, std::string> environment;
        if (!token.empty()) environment["XDG_ACTIVATION_TOKEN"] = token;
        ASSERT_EQ(session_->StartAgain({option}, 10s, environment), 0);
    }
    void Edit(const std::string& token) { StartAgain("--edit", token); }
    bool GetsTheFocus() const {
        return WaitUntil([&] { return ProgramWindow() && ProgramWindow()->focused; }, 5s);
    }

    std::unique_ptr<WaylandSession> session_;
};

TEST_F(ActivationOnWayland, TheLaterStartsTokenGivesTheEditorTheFocusShownAndBroughtBack) {
    StartProgramAndWaitForTheTrayForm();
    ASSERT_TRUE(session_->SwayCommand("focus_on_window_activation focus"));
    const std::string token = session_->ActivationToken();
    ASSERT_FALSE(token.empty()) << "sway gave no activation token";
    Edit(token);
    ASSERT_TRUE(WaitUntil([&] { return ProgramWindow().has_value(); }, 10s)) << "no editor";
    EXPECT_TRUE(GetsTheFocus()) << "the editor did not take the focus with the token";

    // Put away, as a minimized window is, and asked for again.
    ASSERT_TRUE(session_->SwayCommand("[app_id=\"ostrevane\"] move scratchpad"));
    ASSERT_TRUE(WaitUntil([&] { return ProgramWindow() && !ProgramWindow()->focused; }, 5s));
    Edit(session_->ActivationToken());
    EXPECT_TRUE(GetsTheFocus()) << "the editor did not come back with the focus";
    session_->Screenshot("editor-back");
}

TEST_F(ActivationOnWayland, TheLaterStartsTokenGivesTheChooserTheFocus) {
    StartProgramAndWaitForTheTrayForm();
    ASSERT_TRUE(session_->SwayCommand("focus_on_window_activation focus"));
    StartAgain("--menu", session_->ActivationToken());
    ASSERT_TRUE(WaitUntil([&] { return ProgramWindow().has_value(); }, 10s)) << "no chooser";
    EXPECT_TRUE(GetsTheFocus()) << "the chooser did not take the focus with the token";
}

// A compositor that turns activations into a request for attention (sway's default) marks the
// editor so, and one given no token leaves the new window as it placed it, without the focus.
TEST_F(ActivationOnWayland, WithoutTheFocusTheEditorAsksForAttention) {
    StartProgramAndWaitForTheTrayForm();
    Edit("");
    ASSERT_TRUE(WaitUntil([&] { return ProgramWindow().has_value(); }, 10s)) << "no editor";
    EXPECT_FALSE(GetsTheFocus());
    EXPECT_FALSE(ProgramWindow()->urgent);

    ASSERT_TRUE(session_->SwayCommand("[app_id=\"ostrevane\"] move scratchpad"));
    Edit(session_->ActivationToken());
    EXPECT_TRUE(WaitUntil([&] { return ProgramWindow() && ProgramWindow()->urgent; }, 5s))
        << "the editor was not marked as wanting attention";
}

// A first start's token is its splash's, used once the splash is on the screen; the programs the
// running copy starts do not inherit it, nor the allocator setting the front gave the GUI program.
TEST_F(ActivationOnWayland, AFirstStartsTokenGoesToItsSplashAndNotToTheProgramsItStarts) {
    const fs::path marker = session_->Root() / "token.seen";
    const fs::path script = session_->Root() / "token.sh";
    std::ofstream(script)
        << "#!/bin/sh\necho \"${XDG_ACTIVATION_TOKEN-none} ${GLIBC_TUNABLES-none}\" > \""
        << marker.string() << "\"\n";
    chmod(script.c_str(), 0755);
    std::ofstream(session_->AppFolder() / "Progams.lst", std::ios::binary)
        << "\"Token\",\"" << script.string() << "\",0\r\n";
    ASSERT_TRUE(session_->SwayCommand("focus_on_window_activation focus"));

    session_->StartProgram(ProgramUnderTest(),
                           {{"XDG_ACTIVATION_TOKEN", session_->ActivationToken()}});
    // A loaded machine can take seconds to start the program; the focus is looked for once the
    // splash is there.
    ASSERT_TRUE(WaitUntil([&] { return ProgramWindow().has_value(); }, 20s)) << "no splash";
    EXPECT_TRUE(GetsTheFocus()) << "the splash did not take the focus with the token";
    ASSERT_TRUE(WaitUntil([&] { return !ProgramWindow().has_value(); }, 20s));

    StartAgain("--menu", session_->ActivationToken());
    ASSERT_TRUE(GetsTheFocus()) << "no chooser with the focus";
    session_->Keys({"Return"});
    const std::optional<std::string> seen = WaitForLine(marker);
    ASSERT_TRUE(seen.has_value()) << "the entry did not start";
    EXPECT_EQ(*seen, "none none");
}

}  // namespace
}  // namespace ostrevane::e2e
