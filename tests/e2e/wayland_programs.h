#pragma once

#include <cstdlib>
#include <filesystem>

namespace ostrevane::e2e {

// Where the Wayland tests find the program under test and keep their screenshots: the build
// tree's, or the copies the tests were given when they were started as another user.
inline constexpr const char* kProgramVariable = "OSTREVANE_WAYLAND_PROGRAM";
inline constexpr const char* kArtefactsVariable = "OSTREVANE_WAYLAND_ARTEFACTS";

inline std::filesystem::path ProgramUnderTest() {
    const char* copy = std::getenv(kProgramVariable);
    return copy ? copy : OSTREVANE_EXECUTABLE;
}

inline std::filesystem::path ArtefactFolder() {
    const char* copy = std::getenv(kArtefactsVariable);
    return copy ? copy : OSTREVANE_E2E_ARTEFACTS;
}

}  // namespace ostrevane::e2e
