#pragma once

// The contract of shell.h, written once. Each platform's test program instantiates it for the
// in-memory stand-in that every test of the logic drives and for its own layer, starting real
// programs.
//
// A layer type gives the fixture:
//   Shell()                       its ProgramShell
//   StartableLine(tag, arguments) a command line that starts a program with `arguments` first;
//                                 the program leaves a trace named `tag`
//   Started(tag)                  whether that program ran (waiting a bounded time for it)
//   MissingLine()                 a command line naming a program that is not there
//   kRefusesEveryControlCharacter see AControlCharacterInTheLine
//   kName                         the layer's name in the tests' names

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/contracts/contract_names.h"
#include "platform/memory/memory_shell.h"
#include "platform/shell.h"
#include "runtime/runtime_error.h"
#include "support/error_number.h"

namespace ostrevane::shell_contract {

// The stand-in starts the lines it was told of, and the trace is its record of them. It refuses
// every control character, as the Linux program does: the logic it stands in for is tested on it
// once for both programs, and the stricter rule is the one a test must not miss.
class MemoryShellLayer {
public:
    static constexpr const char* kName = "Memory";
    static constexpr bool kRefusesEveryControlCharacter = true;
    ProgramShell& Shell() { return shell_; }
    std::string StartableLine(const std::string& tag, const std::string& arguments = "") {
        const std::string line = "/opt/" + tag + (arguments.empty() ? "" : " " + arguments);
        shell_.AddProgram(line);
        lines_[tag] = line;
        return line;
    }
    bool Started(const std::string& tag) const {
        for (const MemoryShell::Started& started : shell_.StartedPrograms()) {
            if (lines_.count(tag) != 0 && started.commandLine == lines_.at(tag)) return true;
        }
        return false;
    }
    std::string MissingLine() const { return "/opt/missing"; }

private:
    MemoryShell shell_;
    std::map<std::string, std::string> lines_;
};

template <typename Layer>
class ShellContract : public testing::Test {
protected:
    Layer layer;
};

TYPED_TEST_SUITE_P(ShellContract);

// Each window style a program may be started with starts it, and the call returns its task
// identifier without waiting for it.
TYPED_TEST_P(ShellContract, EachAcceptedWindowStyleStartsTheProgram) {
    const std::vector<std::int16_t> styles = {vbHide,           vbNormalFocus,
                                              vbMinimizedFocus, vbMaximizedFocus,
                                              vbNormalNoFocus,  vbMinimizedNoFocus};
    // All are started first and looked for afterwards: a start may take a while.
    for (const std::int16_t style : styles) {
        const std::string tag = "style" + std::to_string(style);
        std::uint32_t task = 0;
        EXPECT_EQ(ErrorNumberOf([&] {
                      task = this->layer.Shell().Shell(this->layer.StartableLine(tag), style);
                  }),
                  0)
            << "style " << style;
        EXPECT_NE(task, 0u) << "style " << style;
    }
    for (const std::int16_t style : styles) {
        EXPECT_TRUE(this->layer.Started("style" + std::to_string(style))) << "style " << style;
    }
}

// Any other style is error 5, found before the program is looked for.
TYPED_TEST_P(ShellContract, ARefusedWindowStyleIsErrorFiveBeforeTheProgramIsLookedFor) {
    const std::string line = this->layer.StartableLine("refused");
    for (const std::int16_t style : {-1, 5, 7, 32767}) {
        EXPECT_EQ(ErrorNumberOf([&] { this->layer.Shell().Shell(line, style); }),
                  kInvalidProcedureCall)
            << "style " << style;
        EXPECT_EQ(
            ErrorNumberOf([&] { this->layer.Shell().Shell(this->layer.MissingLine(), style); }),
            kInvalidProcedureCall)
            << "style " << style;
    }
}

// What cannot be started is error 53, known before the call returns: a program that is not
// there, an empty line, and a line with a NUL, which the system would read only up to the NUL
// and so start the program before it.
TYPED_TEST_P(ShellContract, WhatCannotBeStartedIsErrorFiftyThree) {
    const std::string cut = this->layer.StartableLine("cut") + std::string(1, '\0') + " x";
    for (const std::string& line : {this->layer.MissingLine(), std::string(), cut}) {
        EXPECT_EQ(ErrorNumberOf([&] { this->layer.Shell().Shell(line, vbNormalFocus); }),
                  kFileNotFound)
            << testing::PrintToString(line);
    }
}

// Other control characters differ by design. The Linux program splits the line into words
// itself and refuses them all (error 53): a tab or a line break in a command there is a pasted
// mistake, and the list's records cannot hold one. Windows hands the line to the system as it
// stands, which reads a tab as a blank and passes the rest on, as it always has for a list a user
// edited by hand.
TYPED_TEST_P(ShellContract, AControlCharacterInTheLine) {
    const std::vector<std::string> characters = {"\t", "\n", "\x1f", "\x7f"};
    for (std::size_t i = 0; i < characters.size(); ++i) {
        SCOPED_TRACE(testing::PrintToString(characters[i]));
        const std::string tag = "control" + std::to_string(i);
        const std::string line = this->layer.StartableLine(tag, "a" + characters[i] + "b");
        const int error = ErrorNumberOf([&] { this->layer.Shell().Shell(line, vbNormalFocus); });
        if (TypeParam::kRefusesEveryControlCharacter) {
            EXPECT_EQ(error, kFileNotFound);
        } else {
            EXPECT_EQ(error, 0);
            EXPECT_TRUE(this->layer.Started(tag));
        }
    }
}

REGISTER_TYPED_TEST_SUITE_P(ShellContract, EachAcceptedWindowStyleStartsTheProgram,
                            ARefusedWindowStyleIsErrorFiveBeforeTheProgramIsLookedFor,
                            WhatCannotBeStartedIsErrorFiftyThree, AControlCharacterInTheLine);

}  // namespace ostrevane::shell_contract
