#pragma once

#include <chrono>
#include <string>

#include "platform/running_copy.h"

namespace ostrevane {

// Hands `request` (one word) to the copy listening at `socketPath` with a plain local socket
// and waits, at most `timeout`, for its "ok". The running copy's QLocalServer accepts this as
// it accepts any local socket; a listener that runs as another user is not told anything. This
// needs neither Qt Network nor an event loop, so a second start stays small.
HandOverResult HandOverToRunningCopy(const std::string& socketPath, const std::string& request,
                                     std::chrono::milliseconds timeout);

}  // namespace ostrevane
