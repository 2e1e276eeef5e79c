// Replays the fuzzer's seed corpus (and anything it found and was added there) through the same
// round-trip property, in the ordinary test run.

#include <gtest/gtest.h>

#include "list_file_property.h"
#include "support/corpus_replay.h"

namespace ostrevane {
namespace {

TEST(ListFileCorpus, EverySeedReadsAndSurvivesTheRoundTrip) {
    ExpectEverySeedKeeps(OSTREVANE_LIST_FILE_CORPUS, CheckListFileRoundTrip);
}

}  // namespace
}  // namespace ostrevane
