#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "start/running_copy.h"

namespace ostrevane {

// What the running copy's end of the channel makes of one connection's bytes.
struct ChannelOutcome {
    std::string answers;
    std::optional<RunningCopyRequest> carriedOut;
    std::string activationToken;  // the one the carried-out request came with
    int carryOuts = 0;
};

// Feeds `bytes` in pieces whose sizes come from `splits` (cycled; a 0 means one byte), as the
// socket may deliver them, at the time `now`.
inline ChannelOutcome FeedChannel(std::string_view bytes, std::string_view splits,
                                  std::int64_t now) {
    RequestChannel channel;
    ChannelOutcome outcome;
    std::size_t at = 0, turn = 0;
    while (at < bytes.size()) {
        std::size_t size = bytes.size();
        if (!splits.empty()) {
            size = static_cast<unsigned char>(splits[turn++ % splits.size()]) % 8 + 1;
        }
        const RequestChannel::Step step = channel.Take(bytes.substr(at, size), now);
        outcome.answers += step.answer;
        if (step.carryOut) {
            outcome.carriedOut = step.carryOut;
            outcome.activationToken = step.activationToken;
            ++outcome.carryOuts;
        }
        at += size;
    }
    return outcome;
}

// The one request a well-formed, timely first line asks for; nullopt for anything else.
// `token` gets the activation token the line ends with, if any.
inline std::optional<RunningCopyRequest> TimelyRequest(std::string_view line, std::int64_t now,
                                                       std::string& token) {
    for (const auto request : {RunningCopyRequest::Menu, RunningCopyRequest::Edit}) {
        const std::string word = std::string(RequestWord(request)) + ' ';
        if (line.substr(0, word.size()) != word) continue;
        std::string_view digits = line.substr(word.size());
        token.clear();
        if (const std::size_t blank = digits.find(' '); blank != std::string_view::npos) {
            token = digits.substr(blank + 1);
            digits = digits.substr(0, blank);
            if (token.empty() || token.size() > kLongestActivationToken ||
                std::any_of(token.begin(), token.end(),
                            [](char c) { return c <= ' ' || c > '~'; })) {
                return std::nullopt;
            }
        }
        if (digits.empty() || digits.size() > 18 ||
            digits.find_first_not_of("0123456789") != std::string_view::npos) {
            return std::nullopt;
        }
        return std::stoll(std::string(digits)) >= now ? std::optional(request) : std::nullopt;
    }
    return std::nullopt;
}

// Whatever bytes arrive, however split: the channel answers once, "ok" only to a request it
// knows that is in time, an error otherwise; it carries out at most one request, only one it
// answered "ok" and only after "go"; and the split changes nothing. The first input byte picks
// the clock, the next eight the split. Returns what went wrong, or an empty text.
inline std::string CheckRequestChannel(std::string_view input) {
    if (input.size() < 9) return {};
    const std::int64_t now = static_cast<unsigned char>(input[0]) * 1000;
    const std::string_view splits = input.substr(1, 8);
    const std::string_view bytes = input.substr(9);

    const ChannelOutcome whole = FeedChannel(bytes, {}, now);
    const ChannelOutcome split = FeedChannel(bytes, splits, now);
    if (whole.answers != split.answers || whole.carriedOut != split.carriedOut ||
        whole.activationToken != split.activationToken) {
        return "the outcome depends on how the bytes were split";
    }
    if (whole.carryOuts > 1) return "a request was carried out twice";

    const std::size_t end = bytes.find('\n');
    const bool lineComplete = end != std::string_view::npos && end <= kLongestChannelLine;
    std::string token;
    const auto known = lineComplete ? TimelyRequest(bytes.substr(0, end), now, token)
                                    : std::optional<RunningCopyRequest>();
    const std::string ok = std::string(kTakenAnswer) + '\n';
    if (known) {
        if (whole.answers != ok) return "a known, timely request was not answered ok";
        const std::string_view rest = bytes.substr(end + 1);
        const bool confirmed = rest.substr(0, kGoLine.size()) == kGoLine;
        if (confirmed != (whole.carriedOut == known)) return "the confirmation was not followed";
        if (whole.carriedOut && whole.carriedOut != known) return "another request was carried out";
        if (whole.carriedOut && whole.activationToken != token) {
            return "the request's activation token was not handed on as it came";
        }
        return {};
    }
    if (whole.carriedOut) return "a request that was not answered ok was carried out";
    if (whole.answers == ok) return "an unknown, malformed or late request was answered ok";
    const bool answered = lineComplete || bytes.size() > kLongestChannelLine;
    if (answered) {
        if (whole.answers.compare(0, kRefusedAnswer.size(), kRefusedAnswer) != 0 ||
            whole.answers.back() != '\n' || whole.answers.find('\n') != whole.answers.size() - 1) {
            return "a refusal was not one error line";
        }
    } else if (!whole.answers.empty()) {
        return "an incomplete request was answered";
    }
    return {};
}

}  // namespace ostrevane
