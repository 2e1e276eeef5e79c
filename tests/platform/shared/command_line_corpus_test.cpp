// Replays the command-line fuzzer's seed corpus (and anything it found and was added there)
// through the same property, in the ordinary test run.

#include <gtest/gtest.h>

#include "command_line_property.h"
#include "support/corpus_replay.h"

namespace ostrevane {
namespace {

TEST(CommandLineCorpus, EverySeedResolvesSafely) {
    ExpectEverySeedKeeps(OSTREVANE_COMMAND_LINE_CORPUS, CheckCommandLineResolution);
}

}  // namespace
}  // namespace ostrevane
