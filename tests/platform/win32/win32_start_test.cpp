#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/windows/win32_start.h"
#include "start/command_line_cases.h"

namespace ostrevane {
namespace {

// The Windows program reads its own options as the Linux front does; no toolkit reads the
// command line here, so Qt's options are unknown ones.
TEST(StartCommandLine, EachCommandLineIsReadAsTheLinuxFrontReadsIt) {
    ExpectEachCommandLineCase(CommandLineCasesOfEveryPlatform(), ReadStartCommandLine);

    using R = CommandLineRequest;
    ExpectEachCommandLineCase(
        {
            {{"-platform", "xcb"}, R::UsageError, false, "Unknown option 'platform'."},
            {{"-session", "1234", "--edit"}, R::UsageError, true, "Unknown option 'session'."},
        },
        ReadStartCommandLine);
}

}  // namespace
}  // namespace ostrevane
