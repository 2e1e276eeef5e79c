#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrevane {

// One copy of the program runs per user session and list file. A later start hands the running
// copy one of these requests and ends; nothing else can be asked of the running copy.
enum class RunningCopyRequest {
    Menu,  // open the popup at the pointer, as the icon's right button does
    Edit,  // open the list editor
};

// The request a start makes of the running copy: the editor with --edit, else the popup.
inline RunningCopyRequest RequestOfStart(bool openEditor) {
    return openEditor ? RunningCopyRequest::Edit : RunningCopyRequest::Menu;
}

// How long a later start waits for the running copy to take its request, and the running copy
// for the later start's confirmation, on every platform.
inline constexpr std::chrono::milliseconds kAnswerTime{3000};

// The word a request travels as ("menu", "edit"), and back; nullopt for any other word.
std::string_view RequestWord(RunningCopyRequest request);
std::optional<RunningCopyRequest> RequestFromWord(std::string_view word);

// The channel a later start and the running copy talk over, one connection per request:
//   later start:  "<word> <deadline>[ <activation>]\n"
//                                         the request, the time after which it no longer waits
//                                         (milliseconds on a clock both share) and, when the
//                                         later start was given one, the window system's token
//                                         that lets the window the request opens take the focus
//   running copy: "ok\n"                  a request it knows, in time: it will carry it out
//                 "error <reason>\n"      anything else; nothing is carried out
//   later start:  "go\n"                  it took the "ok" in time and reports success
// The running copy carries a request out only once "go" arrives, so a later start that gave up
// (and told the user so) never has its request carried out after all.
// An activation token that is not one (see IsActivationToken) is left out of the line.
std::string RequestLine(RunningCopyRequest request, std::int64_t deadline,
                        std::string_view activationToken = {});
inline constexpr std::string_view kTakenAnswer = "ok";
inline constexpr std::string_view kRefusedAnswer = "error ";
inline constexpr std::string_view kGoLine = "go\n";
// An activation token travels as it came: 1 to 255 printable ASCII characters, no blank. The
// compositors' tokens are far shorter (a UUID, 32 hex digits).
inline constexpr std::size_t kLongestActivationToken = 255;
bool IsActivationToken(std::string_view token);
// The longest line either side sends; a longer one is refused unread.
inline constexpr std::size_t kLongestChannelLine = 64 + kLongestActivationToken;

// The running copy's end of one connection. Bytes come in pieces split anywhere; each piece
// gives what to send back and, at most once, the request to carry out.
class RequestChannel {
public:
    struct Step {
        std::string answer;                          // to send back; may be empty
        std::optional<RunningCopyRequest> carryOut;  // the request, once confirmed
        std::string activationToken;                 // with it, the token it came with, if any
    };
    // `now` is the shared clock's time as the bytes arrive.
    Step Take(std::string_view bytes, std::int64_t now);
    // True once nothing more is expected: the connection may be closed.
    bool Finished() const { return state_ == State::Finished; }
    // True while a request line is still incomplete (no answer has been given yet).
    bool AwaitsRequest() const { return state_ == State::Request; }

private:
    enum class State { Request, Confirmation, Finished };
    std::string Answer(std::string_view line, std::int64_t now);

    State state_ = State::Request;
    std::string line_;
    std::optional<RunningCopyRequest> request_;
    std::string activationToken_;
};

enum class HandOverResult {
    Taken,     // the running copy took the request
    NoCopy,    // no copy runs (or none has begun to listen yet)
    NoAnswer,  // a copy runs but did not take the request in time, or is another user's
};

// What a later start tells the user when the running copy did not take its request.
inline constexpr char kRunningCopyDidNotAnswer[] =
    "Ostrevane is already running for this program list but did not answer.";

// Sixteen lowercase hex digits that stand for one list file in the names the running copy is
// found by. `listFilePath` is the full path as the platform spells one file one way only (its
// folder's links resolved; on Windows case-folded). Not a secret: a stable, well-spread name.
std::string RunningCopyKey(std::string_view listFilePath);

}  // namespace ostrevane
