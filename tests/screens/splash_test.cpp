#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/memory/memory_forms.h"
#include "runtime/app.h"
#include "screens/frm_splash.h"

namespace ostrevane {
namespace {

class SplashTest : public testing::Test {
protected:
    MemoryForm& Splash() { return runtime.Get("frmSplash"); }
    MemoryLabel& Label(const std::string& name) { return Splash().Get<MemoryLabel>(name); }
    MemoryTimer& LoadTimer() { return Splash().Get<MemoryTimer>("tmrLoadControl"); }

    MemoryFormsRuntime runtime;
    int trayLoads = 0;
    std::function<void()> duringTrayLoad;
    frmSplash splash{runtime, BuiltInAppInfo(), [this] {
                         ++trayLoads;
                         if (auto once = std::exchange(duringTrayLoad, nullptr)) once();
                     }};
};

TEST_F(SplashTest, LoadShowsTheSplashAndLeavesItAtTheEndOfTheAnimation) {
    splash.Load();

    const MemoryForm& form = Splash();
    EXPECT_TRUE(form.Visible());
    EXPECT_FALSE(form.Design().titleBar);
    EXPECT_FALSE(form.Design().showInTaskbar);
    EXPECT_TRUE(form.Design().keyPreview);
    EXPECT_EQ(form.Design().position, std::make_pair(1065, 1740));
    EXPECT_EQ(form.Design().systemBackColor, 3);
    EXPECT_EQ(form.Design().clientWidth, 7305);
    EXPECT_EQ(form.Design().clientHeight, 3720);
    ASSERT_EQ(form.Images().size(), 1u);
    EXPECT_EQ(form.Images()[0].name, "Image1");
    EXPECT_TRUE(form.Images()[0].stretch);

    EXPECT_EQ(Label("lblProductName").Caption(), "Ostrevane");
    EXPECT_EQ(Label("lblProductName").FontSize(), 32.0f);
    EXPECT_EQ(Label("lblProductName").Top(), 1304.0f);
    EXPECT_EQ(Label("lblProductName").Left(), 1320.0f);

    const struct {
        const char* name;
        std::string caption;
        float left;
    } slid[] = {
        {"lblPlatform", "For Windows 95/98", 4110},
        {"lblVersion", "Version " OSTREVANE_VERSION, 6090},
        {"lblCopyright", BuiltInAppInfo().LegalCopyright, 4575},
        {"lblAuthor", BuiltInAppInfo().Comments, 4575},  // slides in under the copyright
    };
    for (const auto& label : slid) {
        SCOPED_TRACE(label.name);
        EXPECT_EQ(Label(label.name).Caption(), label.caption);
        EXPECT_EQ(Label(label.name).Left(), label.left);
        EXPECT_EQ(Label(label.name).Top(), static_cast<float>(Label(label.name).Design().rect.top));
    }

    EXPECT_EQ(runtime.Sleeps(), std::vector<int>(32, 11));
    EXPECT_EQ(LoadTimer().Interval(), 3000);
    EXPECT_TRUE(LoadTimer().Enabled());
    EXPECT_EQ(trayLoads, 0);
}

// The labels and the picture as they were laid out, before the animation moves them.
TEST_F(SplashTest, ControlsAreLaidOutAsDesigned) {
    splash.Load();
    const struct {
        const char* name;
        TwipsRect rect;
        float size;
        bool bold;
        TextAlignment alignment;
        bool autoSize;
    } labels[] = {
        {"lblProductName", {1320, 120, 5385, 765}, 32.25f, true, TextAlignment::Center, true},
        {"lblPlatform", {7230, 2040, 2880, 360}, 15.75f, true, TextAlignment::Right, true},
        {"lblVersion", {9210, 2400, 885, 285}, 12.0f, true, TextAlignment::Right, true},
        {"lblCopyright", {7695, 2760, 2415, 255}, 8.25f, false, TextAlignment::Right, false},
        {"lblAuthor", {7695, 3000, 2415, 255}, 8.25f, false, TextAlignment::Right, false},
    };
    for (const auto& l : labels) {
        SCOPED_TRACE(l.name);
        const LabelSpec& design = Label(l.name).Design();
        EXPECT_EQ(design.rect.left, l.rect.left);
        EXPECT_EQ(design.rect.top, l.rect.top);
        EXPECT_EQ(design.rect.width, l.rect.width);
        EXPECT_EQ(design.rect.height, l.rect.height);
        EXPECT_EQ(design.font.name, "Arial");
        EXPECT_EQ(design.font.size, l.size);
        EXPECT_EQ(design.font.bold, l.bold);
        EXPECT_EQ(design.alignment, l.alignment);
        EXPECT_EQ(design.autoSize, l.autoSize);
        EXPECT_FALSE(design.wordWrap);
        // Only the title moves down, and by 37 twips a step.
        EXPECT_EQ(Label(l.name).Top(), l.name == std::string("lblProductName")
                                           ? static_cast<float>(l.rect.top + 32 * 37)
                                           : static_cast<float>(l.rect.top));
    }
    ASSERT_EQ(Splash().Images().size(), 1u);
    const ImageSpec& image = Splash().Images()[0];
    EXPECT_EQ(image.name, "Image1");
    EXPECT_EQ(image.rect.left, 600);
    EXPECT_EQ(image.rect.top, 840);
    EXPECT_EQ(image.rect.width, 1080);
    EXPECT_EQ(image.rect.height, 1560);
    EXPECT_TRUE(image.stretch);
}

TEST_F(SplashTest, VersionLabelWritesNumbersWithoutLeadingZeros) {
    const struct {
        std::int16_t minor;
        const char* text;
    } cases[] = {{1, "Version 1.1.0"}, {10, "Version 1.10.0"}, {5, "Version 1.5.0"}};
    for (const auto& c : cases) {
        AppInfo app = BuiltInAppInfo();
        app.Minor = c.minor;
        MemoryFormsRuntime own;
        frmSplash other(own, app, [] {});
        other.Load();
        EXPECT_EQ(own.Get("frmSplash").Get<MemoryLabel>("lblVersion").Caption(), c.text);
    }
}

// Each growth step follows its pause, while the splash is already on screen; the timer stays
// off until both animations are over, so its 3000 ms count from their end.
TEST_F(SplashTest, AnimatesInsideLoadWithTheTimerStillOff) {
    struct Seen {
        bool visible;
        bool timerEnabled;
        int interval;
        float fontSize, top, platformLeft;
    };
    std::vector<Seen> seen;
    runtime.AfterSleep = [&](int) {
        seen.push_back({Splash().Visible(), LoadTimer().Enabled(), LoadTimer().Interval(),
                        Label("lblProductName").FontSize(), Label("lblProductName").Top(),
                        Label("lblPlatform").Left()});
    };

    splash.Load();

    ASSERT_EQ(seen.size(), 32u);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(seen[i].visible);
        EXPECT_FALSE(seen[i].timerEnabled);
        EXPECT_EQ(seen[i].interval, 3000);
        EXPECT_EQ(seen[i].top, 120.0f + 37.0f * static_cast<float>(i));
        EXPECT_EQ(seen[i].platformLeft, 7230.0f);  // the slide comes after the growth
        if (i > 0) {
            EXPECT_EQ(seen[i].fontSize, static_cast<float>(i));
        }
    }
    EXPECT_EQ(seen[0].fontSize, 32.25f);  // the design size until the first step
    EXPECT_TRUE(LoadTimer().Enabled());
}

TEST_F(SplashTest, FirstOfTimerClickOrCharacterKeyLoadsTheTrayThenUnloadsTheSplash) {
    const struct {
        const char* event;
        void (*raise)(MemoryForm&);
    } cases[] = {
        {"timer", [](MemoryForm& f) { f.Get<MemoryTimer>("tmrLoadControl").Elapse(); }},
        {"click on the form", [](MemoryForm& f) { f.ClickSurface(); }},
        {"letter key", [](MemoryForm& f) { f.PressKey('a'); }},
        {"space bar", [](MemoryForm& f) { f.PressKey(' '); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        MemoryFormsRuntime own;
        int loads = 0;
        bool splashStillLoaded = false;
        frmSplash other(own, BuiltInAppInfo(), [&] {
            ++loads;
            splashStillLoaded = own.Find("frmSplash") != nullptr;
        });
        other.Load();
        EXPECT_EQ(loads, 0);

        c.raise(own.Get("frmSplash"));

        EXPECT_EQ(loads, 1);
        EXPECT_TRUE(splashStillLoaded);  // Load frmIcon comes before Unload
        EXPECT_EQ(own.Find("frmSplash"), nullptr);
        EXPECT_FALSE(other.IsLoaded());
    }
}

// A click and a key press queued behind the timer's tick reach the splash while the tray form
// loads (its load may wait in a nested event loop); they find the hand-over under way.
TEST_F(SplashTest, EventsRacingTheHandOverLoadTheTrayOnce) {
    splash.Load();
    duringTrayLoad = [this] {
        Splash().ClickSurface();
        Splash().PressKey('x');
        LoadTimer().Elapse();
    };

    LoadTimer().Elapse();

    EXPECT_EQ(trayLoads, 1);
    EXPECT_EQ(runtime.Find("frmSplash"), nullptr);
}

// A pause of the animation is a wait like any other: when the program is ended during one, the
// load goes no further, and the timer that would hand over is never started.
TEST_F(SplashTest, AnEndDuringTheAnimationStopsTheLoad) {
    runtime.AfterSleep = [&](int) {
        if (runtime.Sleeps().size() == 5) runtime.End();
    };
    splash.Load();
    EXPECT_EQ(runtime.Sleeps().size(), 5u);
    EXPECT_EQ(Label("lblProductName").FontSize(), 4.0f);  // the fifth step never came
    EXPECT_EQ(Label("lblPlatform").Left(), 7230.0f);      // nor the slide
    EXPECT_FALSE(LoadTimer().Enabled());
    EXPECT_EQ(trayLoads, 0);
}

}  // namespace
}  // namespace ostrevane
