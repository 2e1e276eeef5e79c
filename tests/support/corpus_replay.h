#pragma once

// Replays a fuzzer's seed corpus (and anything it found and was added there) through the same
// property the fuzzer checks, in the ordinary test run.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>

namespace ostrevane {

// `property` returns what went wrong for one input, or an empty text.
inline void ExpectEverySeedKeeps(const std::filesystem::path& corpus,
                                 const std::function<std::string(std::string_view)>& property) {
    int seeds = 0;
    for (const auto& item : std::filesystem::directory_iterator(corpus)) {
        if (!item.is_regular_file()) continue;
        std::ifstream in(item.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        EXPECT_EQ(property(bytes), "") << item.path();
        ++seeds;
    }
    EXPECT_GT(seeds, 0) << "no seeds found in " << corpus;
}

}  // namespace ostrevane
