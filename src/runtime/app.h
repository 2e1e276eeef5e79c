#pragma once

#include <cstdint>
#include <string>

namespace ostrevane {

// The application object: where the program lives and what its version information says.
struct AppInfo {
    std::string Path;  // folder of the executable, no trailing slash
    std::string Title;
    std::string ProductName;
    std::string LegalCopyright;
    std::string Comments;
    std::int16_t Major = 0;
    std::int16_t Minor = 0;
    std::int16_t Revision = 0;
};

// The version information compiled into this build (Path left empty: only the running
// program knows it).
AppInfo BuiltInAppInfo();

// major.minor.revision, each in decimal without leading zeros.
std::string VersionNumber(const AppInfo& app);

// "Version " + VersionNumber.
std::string VersionText(const AppInfo& app);

}  // namespace ostrevane
