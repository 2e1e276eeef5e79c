/*
 * Decides what a start does before any form exists. A command line that has an answer is answered
 * first, without creating a Win32RunningCopy. Otherwise the start tries to be the first copy for
 * the list file, and failing that hands its request over. The caller goes on only when run is set,
 * and otherwise exits with status.
 */
#include "programs/windows/win32_start.h"

#include <vector>

#include "platform/win32/win32_user_output.h"
#include "start/program_usage.h"

namespace ostrevane {

ParsedCommandLine ReadStartCommandLine(const std::vector<std::string>& arguments) {
    return ParseProgramArguments(arguments);
}

Win32Start DecideStart(int argc, char* argv[], const std::string& listFilePath) {
    // The program's path is skipped only when argc is above 0, so an empty argv gives an empty
    // argument list.
    const ParsedCommandLine parsed =
        ReadStartCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    if (const auto answer = AnswerCommandLine(parsed, argc > 0 ? argv[0] : "ostrevane")) {
        if (!answer->standardOutput.empty()) ShowCommandLineText(answer->standardOutput, false);
        if (!answer->standardError.empty()) ShowCommandLineText(answer->standardError, true);
        // run stays false and runningCopy null, so the caller must check run before using
        // runningCopy.
        return {.status = answer->status};
    }

    Win32Start start;
    start.openEditor = parsed.openEditor;
    start.runningCopy = std::make_unique<Win32RunningCopy>(listFilePath);
    if (start.runningCopy->TryToBeFirst()) {
        start.run = true;
        return start;
    }
    switch (start.runningCopy->HandOver(RequestOfStart(parsed.openEditor), kAnswerTime)) {
        case HandOverResult::Taken:
            start.status = 0;
            break;
        case HandOverResult::NoAnswer:
            ShowCommandLineText(std::string(kRunningCopyDidNotAnswer) + "\n", true);
            start.status = 1;
            break;
        case HandOverResult::NoCopy:
            // The running copy ended while this start looked for it: this one is it now.
            start.run = true;
            break;
    }
    return start;
}

}  // namespace ostrevane
