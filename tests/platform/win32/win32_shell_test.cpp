#include "platform/win32/win32_shell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/win32/win32_test_folder.h"
#include "runtime/runtime_error.h"
#include "support/error_number.h"

namespace ostrevane {
namespace {

using win32_test::ProgramFolder;
using win32_test::TestFolder;
using win32_test::WaitForFile;

constexpr std::chrono::seconds kStartLimit{60};

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

class Win32ShellTest : public ::testing::Test {
protected:
    // The reporter writes the show state it was given and its command line to its last argument.
    static std::string Reporter() { return ProgramFolder() + "\\show_state_reporter.exe"; }

    TestFolder folder_;
    Win32Shell shell_;
};

TEST_F(Win32ShellTest, EachRunStyleReachesTheProgramAsItsShowState) {
    // All are started first and read afterwards: each start under Wine takes a while.
    const std::vector<std::int16_t> styles = {0, 1, 2, 3, 4, 6};
    std::vector<std::string> commandLines;
    for (const std::int16_t style : styles) {
        const std::string report = folder_.Path("style-" + std::to_string(style) + ".txt");
        commandLines.push_back(Quoted(Reporter()) + " " + Quoted(report));
        EXPECT_NE(shell_.Shell(commandLines.back(), style), 0u);
    }
    for (std::size_t i = 0; i < styles.size(); ++i) {
        const auto report =
            WaitForFile(folder_.Path("style-" + std::to_string(styles[i]) + ".txt"), kStartLimit);
        ASSERT_TRUE(report) << "style " << styles[i] << " started nothing";
        // The command line reaches the program exactly as stored.
        EXPECT_EQ(*report, std::to_string(styles[i]) + "\n" + commandLines[i]);
    }
}

TEST_F(Win32ShellTest, AnUnquotedPathWithBlanksIsResolvedWordByWord) {
    const std::string program = folder_.Path("with blank") + "\\reporter.exe";
    ASSERT_TRUE(CreateDirectoryA(folder_.Path("with blank").c_str(), nullptr));
    ASSERT_TRUE(CopyFileA(Reporter().c_str(), program.c_str(), TRUE));
    const std::string report = folder_.Path("unquoted.txt");

    shell_.Shell(program + " " + report, 1);

    const auto reported = WaitForFile(report, kStartLimit);
    ASSERT_TRUE(reported) << "the program in the folder with a blank was not found";
    // Windows hands the line over as given; Wine quotes the program's path it found, so only
    // the show state and the arguments are compared.
    EXPECT_EQ(reported->substr(0, 2), "1\n");
    EXPECT_TRUE(reported->ends_with("reporter.exe\" " + report) ||
                reported->ends_with("reporter.exe " + report))
        << *reported;
}

// (An empty line, a NUL and a refused style are the shell contract's.)
TEST_F(Win32ShellTest, WhatCannotBeStartedRaisesFileNotFound) {
    const std::string document = folder_.Path("notes.txt");
    win32_test::WriteBytes(document, "not a program");
    for (const std::string& commandLine :
         {folder_.Path("missing.exe"), Quoted(folder_.Path("no folder") + "\\missing.exe"),
          document}) {
        EXPECT_EQ(ErrorNumberOf([&] { shell_.Shell(commandLine, 1); }), kFileNotFound)
            << "\"" << commandLine << "\"";
    }
}

}  // namespace
}  // namespace ostrevane
