#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/qt/core/qt_running_copy_lock.h"
#include "start/running_copy.h"

namespace ostrevane {

// The clock the request channel's deadlines are read on: milliseconds of the system's monotonic
// clock, the same in every process.
std::int64_t ChannelClockNow();

struct HandOverOutcome {
    HandOverResult result = HandOverResult::NoCopy;
    // NoAnswer: the running copy's reason when it refused the request ("late", ...).
    std::string refusal;
    // NoCopy: the lock, now held by this process, unless `mayBecomeTheCopy` said no or no lock
    // could be made.
    std::unique_ptr<RunningCopyLock> lock;
};

// Hands `request` to the copy listening at `socketPath` with a plain local socket and waits, at
// most `timeout`, for it to take it. NoCopy when nothing this user runs listens there. This
// needs neither Qt Network nor an event loop, so a second start stays small.
// `activationToken`: the one this start was given (XDG_ACTIVATION_TOKEN), or empty.
HandOverOutcome HandOverToRunningCopy(const std::string& socketPath, RunningCopyRequest request,
                                      std::chrono::milliseconds timeout,
                                      const std::string& activationToken = {});

struct HandOverTimes {
    // How long the running copy has to take a request once connected.
    std::chrono::milliseconds answer = kAnswerTime;
    // How long a start waits for the copy that holds the lock to begin listening: it may be
    // starting on a loaded machine (many starts at once, a slow display connection).
    std::chrono::milliseconds listen{30000};
};

// What a start does about the running copy for the list at `listFilePath`: hands it `request`
// when one holds the list's lock, waiting for it to begin listening; else takes the lock itself
// (result NoCopy, the lock held) so that it becomes the running copy. `mayBecomeTheCopy` is asked
// once, before the lock is made or taken, so a start that may not run writes nothing.
HandOverOutcome HandOverOrTakeLock(const std::string& listFilePath, RunningCopyRequest request,
                                   const HandOverTimes& times,
                                   const std::function<bool()>& mayBecomeTheCopy,
                                   const std::string& activationToken = {});

// The line a later start prints when the running copy refused its request.
std::string RefusedMessage(const std::string& reason);

}  // namespace ostrevane
