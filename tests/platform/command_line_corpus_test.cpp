// Replays the command-line fuzzer's seed corpus (and anything it found and was added there)
// through the same property, in the ordinary test run.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "command_line_property.h"

namespace ostrevane {
namespace {

TEST(CommandLineCorpus, EverySeedResolvesSafely) {
    const std::filesystem::path corpus = OSTREVANE_COMMAND_LINE_CORPUS;
    int seeds = 0;
    for (const auto& item : std::filesystem::directory_iterator(corpus)) {
        if (!item.is_regular_file()) continue;
        std::ifstream in(item.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        EXPECT_EQ(CheckCommandLineResolution(bytes), "") << item.path();
        ++seeds;
    }
    EXPECT_GT(seeds, 0) << "no seeds found in " << corpus;
}

}  // namespace
}  // namespace ostrevane
