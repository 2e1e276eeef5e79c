/*
 * Writes a request as one text line and, on the receiving side, checks that line and holds the
 * request until it is confirmed. Take cuts the incoming bytes into lines and passes the first to
 * Answer, which stores request and token; a following "go" line copies both into the returned
 * Step. A channel serves one request and ignores bytes once finished.
 */
#include "start/running_copy.h"

#include <cstdint>

namespace ostrevane {

std::string_view RequestWord(RunningCopyRequest request) {
    return request == RunningCopyRequest::Edit ? "edit" : "menu";
}

std::optional<RunningCopyRequest> RequestFromWord(std::string_view word) {
    // Comparing with RequestWord keeps both directions in step, but a new enumerator must be added
    // to this list too.
    for (const auto request : {RunningCopyRequest::Menu, RunningCopyRequest::Edit}) {
        if (word == RequestWord(request)) return request;
    }
    return std::nullopt;
}

bool IsActivationToken(std::string_view token) {
    if (token.empty() || token.size() > kLongestActivationToken) return false;
    for (const char c : token) {
        // Blank and newline delimit the line's parts, so neither may occur in a token; bytes above
        // 127 fail whether char is signed or not.
        if (c <= ' ' || c > '~') return false;
    }
    return true;
}

std::string RequestLine(RunningCopyRequest request, std::int64_t deadline,
                        std::string_view activationToken) {
    std::string line = std::string(RequestWord(request)) + ' ' + std::to_string(deadline);
    if (IsActivationToken(activationToken)) (line += ' ') += activationToken;
    return line + '\n';
}

namespace {

// A deadline as the later start writes it: decimal digits only, at most 18 of them.
std::optional<std::int64_t> ParseDeadline(std::string_view digits) {
    // Eighteen digits stay below 10^18, so the arithmetic below cannot overflow 64 bits.
    if (digits.empty() || digits.size() > 18) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::string RequestChannel::Answer(std::string_view line, std::int64_t now) {
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) return "error malformed request\n";
    const auto request = RequestFromWord(line.substr(0, space));
    if (!request) return "error unknown request\n";
    // A start that was given no activation token ends its line with the deadline.
    std::string_view rest = line.substr(space + 1);
    std::string_view token;
    // Only the first two blanks split the line: a third lands in the token and is refused, as is
    // the empty token in "edit 5000 ".
    if (const std::size_t second = rest.find(' '); second != std::string_view::npos) {
        token = rest.substr(second + 1);
        rest = rest.substr(0, second);
        if (!IsActivationToken(token)) return "error malformed request\n";
    }
    const auto deadline = ParseDeadline(rest);
    if (!deadline) return "error malformed request\n";
    // The deadline itself is still in time: with 5000, a line read at 5000 passes and one at 5001
    // is late.
    if (now > *deadline) return "error late\n";
    request_ = request;
    activationToken_ = token;
    state_ = State::Confirmation;
    return std::string(kTakenAnswer) + '\n';
}

RequestChannel::Step RequestChannel::Take(std::string_view bytes, std::int64_t now) {
    Step step;
    for (const char c : bytes) {
        if (state_ == State::Finished) break;
        if (c != '\n') {
            line_ += c;
            if (line_.size() > kLongestChannelLine) {
                if (state_ == State::Request) step.answer = "error request too long\n";
                state_ = State::Finished;
            }
            continue;
        }
        const std::string line = std::move(line_);
        line_.clear();
        if (state_ == State::Request) {
            // Set before the call, because Answer moves on to Confirmation and a later assignment
            // would undo that.
            state_ = State::Finished;  // unless the answer is "ok"
            step.answer = Answer(line, now);
        } else {
            if (line + '\n' == kGoLine) {
                step.carryOut = request_;
                step.activationToken = activationToken_;
            }
            state_ = State::Finished;
        }
    }
    return step;
}

std::string RunningCopyKey(std::string_view listFilePath) {
    // 64-bit FNV-1a: a few lines of standard C++ that spread paths well enough for a name.
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : listFilePath) {
        // Without the cast, bytes above 127 would be sign-extended where char is signed and give
        // another key.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3u;
    }
    constexpr char kDigits[] = "0123456789abcdef";
    std::string key(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4)
        key[static_cast<std::size_t>(i)] = kDigits[hash & 0xf];
    return key;
}

}  // namespace ostrevane
