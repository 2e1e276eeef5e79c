/*
 * Fills an AppInfo from the compiled-in constants and formats its three numbers as text: 1, 2 and
 * 10 give "1.2.10", or "Version 1.2.10" with the prefix.
 */
#include "runtime/app.h"

#include "app_version.h"

namespace ostrevane {

AppInfo BuiltInAppInfo() {
    AppInfo app;
    app.Title = kAppTitle;
    app.ProductName = kAppTitle;
    app.LegalCopyright = kAppLegalCopyright;
    app.Comments = kAppComments;
    app.Major = kAppMajor;
    app.Minor = kAppMinor;
    app.Revision = kAppRevision;
    return app;
}

std::string VersionNumber(const AppInfo& app) {
    return std::to_string(app.Major) + "." + std::to_string(app.Minor) + "." +
           std::to_string(app.Revision);
}

std::string VersionText(const AppInfo& app) { return "Version " + VersionNumber(app); }

}  // namespace ostrevane
