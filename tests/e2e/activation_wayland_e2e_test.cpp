#include <gtest/gtest.h>

#include "e2e/e2e_session.h"
#include "e2e/wayland_programs.h"
#include "e2e/wayland_session.h"

namespace ostrevane::e2e {
namespace {

// The editor asked for by a later start that a launcher gave an activation token: the running
// copy's editor window takes the focus with that token, on a compositor that gives the program's
// new windows no focus by itself (sway told not to, while another program's window has it).
class ActivationOnWayland : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        session_ = std::make_unique<WaylandSession>(std::string("wayland-") + test->name(),
                                                    ArtefactFolder());
        session_->StartOtherWindow();
        ASSERT_TRUE(session_->WaitForWindow("Flower", 0, 20s)) << "no other window";
        session_->StartProgram(ProgramUnderTest());
        ASSERT_TRUE(WaitUntil([&] { return ProgramWindow().has_value(); }, 20s)) << "no splash";
        ASSERT_TRUE(WaitUntil([&] { return !ProgramWindow().has_value(); }, 20s))
            << "the splash stayed";
        ASSERT_TRUE(session_->SwayCommand("no_focus [app_id=\"ostrevane\"]"));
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
    ASSERT_TRUE(session_->SwayCommand("focus_on_window_activation focus"));
    StartAgain("--menu", session_->ActivationToken());
    ASSERT_TRUE(WaitUntil([&] { return ProgramWindow().has_value(); }, 10s)) << "no chooser";
    EXPECT_TRUE(GetsTheFocus()) << "the chooser did not take the focus with the token";
}

// A compositor that turns activations into a request for attention (sway's default) marks the
// editor so, and one given no token leaves the new window as it placed it, without the focus.
TEST_F(ActivationOnWayland, WithoutTheFocusTheEditorAsksForAttention) {
    Edit("");
    ASSERT_TRUE(WaitUntil([&] { return ProgramWindow().has_value(); }, 10s)) << "no editor";
    EXPECT_FALSE(GetsTheFocus());
    EXPECT_FALSE(ProgramWindow()->urgent);

    ASSERT_TRUE(session_->SwayCommand("[app_id=\"ostrevane\"] move scratchpad"));
    Edit(session_->ActivationToken());
    EXPECT_TRUE(WaitUntil([&] { return ProgramWindow() && ProgramWindow()->urgent; }, 5s))
        << "the editor was not marked as wanting attention";
}

}  // namespace
}  // namespace ostrevane::e2e
