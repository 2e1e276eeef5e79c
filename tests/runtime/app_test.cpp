/*
 * Checks how three 16-bit version numbers are turned into text, and that the built-in application
 * record carries the same version as the OSTREVANE_VERSION macro.
 */
#include <gtest/gtest.h>

#include "runtime/app.h"

namespace ostrevane {
namespace {

TEST(AppInfo, VersionTextHasNoLeadingZeros) {
    AppInfo app;
    const struct {
        std::int16_t major, minor, revision;
        const char* text;
    } cases[] = {
        {1, 1, 0, "Version 1.1.0"}, {1, 10, 0, "Version 1.10.0"}, {1, 5, 0, "Version 1.5.0"}};
    for (const auto& c : cases) {
        app.Major = c.major;
        app.Minor = c.minor;
        app.Revision = c.revision;
        EXPECT_EQ(VersionText(app), c.text);
    }
}

TEST(AppInfo, BuiltInInformationComesFromTheProjectVersion) {
    const AppInfo app = BuiltInAppInfo();
    EXPECT_EQ(app.Title, "Ostrevane");
    EXPECT_EQ(app.ProductName, "Ostrevane");
    // The macro has to be a string literal, because the compiler joins it to the text before it.
    EXPECT_EQ(VersionText(app), "Version " OSTREVANE_VERSION);
    EXPECT_EQ(VersionNumber(app), OSTREVANE_VERSION);
    EXPECT_FALSE(app.LegalCopyright.empty());
    EXPECT_FALSE(app.Comments.empty());
}

}  // namespace
}  // namespace ostrevane
