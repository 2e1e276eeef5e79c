#pragma once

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

// The word a request travels as ("menu", "edit"), and back; nullopt for any other word.
std::string_view RequestWord(RunningCopyRequest request);
std::optional<RunningCopyRequest> RequestFromWord(std::string_view word);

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
