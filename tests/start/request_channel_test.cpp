// The running copy's end of the request channel: what it answers and what it carries out, and
// the fuzzer's seed corpus (and anything it found and was added there) replayed through the same
// property in the ordinary test run.

#include <gtest/gtest.h>

#include "request_channel_property.h"
#include "support/corpus_replay.h"

namespace ostrevane {
namespace {

TEST(RequestChannel, AnswersOkOnlyToAKnownTimelyRequestAndCarriesItOutOnlyWhenConfirmed) {
    using R = RunningCopyRequest;
    constexpr std::int64_t kNow = 5000;
    const std::string token = "5b2f0c7e-4d1a-4c39-9b8e-2f6d0a1c3e77";
    const std::string longest(kLongestActivationToken, '~');
    const struct {
        std::string bytes;
        std::string answers;
        std::optional<R> carriedOut;
        std::string activationToken = {};
    } cases[] = {
        {RequestLine(R::Menu, kNow) + "go\n", "ok\n", R::Menu},
        {RequestLine(R::Edit, kNow + 1) + "go\n", "ok\n", R::Edit},
        {RequestLine(R::Edit, kNow + 1), "ok\n", std::nullopt},
        {RequestLine(R::Edit, kNow + 1) + "go", "ok\n", std::nullopt},
        {RequestLine(R::Edit, kNow + 1) + "yes\n", "ok\n", std::nullopt},
        {RequestLine(R::Menu, kNow - 1) + "go\n", "error late\n", std::nullopt},
        {"exit 9999\ngo\n", "error unknown request\n", std::nullopt},
        {"menu\ngo\n", "error malformed request\n", std::nullopt},
        {"menu 12x\ngo\n", "error malformed request\n", std::nullopt},
        {"menu  9999\ngo\n", "error malformed request\n", std::nullopt},
        {"menu 9999\r\ngo\n", "error malformed request\n", std::nullopt},
        {std::string(65 + kLongestActivationToken, 'm'), "error request too long\n", std::nullopt},
        {"menu 99", "", std::nullopt},
        // The later start's activation token travels with the request and comes out with it.
        {RequestLine(R::Edit, kNow, token) + "go\n", "ok\n", R::Edit, token},
        {RequestLine(R::Menu, kNow, longest) + "go\n", "ok\n", R::Menu, longest},
        {RequestLine(R::Edit, kNow, token) + "no\n", "ok\n", std::nullopt},
        {RequestLine(R::Edit, kNow - 1, token) + "go\n", "error late\n", std::nullopt},
        // What is not a token is never sent, and refused when it comes.
        {RequestLine(R::Edit, kNow, "two words") + "go\n", "ok\n", R::Edit},
        {RequestLine(R::Edit, kNow, longest + "~") + "go\n", "ok\n", R::Edit},
        {"edit 9999 \ngo\n", "error malformed request\n", std::nullopt},
        {"edit 9999 a b\ngo\n", "error malformed request\n", std::nullopt},
        {"edit 9999 t\x7f\ngo\n", "error malformed request\n", std::nullopt},
        {"edit 9999 t\x01\ngo\n", "error malformed request\n", std::nullopt},
    };
    for (const auto& c : cases) {
        const ChannelOutcome outcome = FeedChannel(c.bytes, "\x01\x03", kNow);
        EXPECT_EQ(outcome.answers, c.answers) << c.bytes;
        EXPECT_EQ(outcome.carriedOut, c.carriedOut) << c.bytes;
        EXPECT_EQ(outcome.activationToken, c.activationToken) << c.bytes;
        EXPECT_EQ(CheckRequestChannel(std::string(1, '\x05') + "\x01\x02\x03\x04\x05\x06\x07\x08" +
                                      c.bytes),
                  "")
            << c.bytes;
    }
}

TEST(RequestChannelCorpus, EverySeedKeepsTheChannelsPromises) {
    ExpectEverySeedKeeps(OSTREVANE_REQUEST_CHANNEL_CORPUS, CheckRequestChannel);
}

}  // namespace
}  // namespace ostrevane
