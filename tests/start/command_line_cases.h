/*
 * Pairs sample command lines with the request, editor flag and error text they must be read as, so
 * that separate readers can be held to one table. A test passes its own reader to the checking
 * loop, which hands it the arguments without the program's path and compares all three results.
 * Rows with several arguments pin down which of them wins.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "start/program_usage.h"

namespace ostrevane {

// One command line and how every program reads it.
struct CommandLineCase {
    std::vector<std::string> arguments;  // after the program's path
    CommandLineRequest request;
    // Independent of the request: `--edit one two` is a usage error and still expects true.
    bool openEditor;
    std::string error;
};

// The program's own options, read alike by the Linux front and the Windows start-up.
inline std::vector<CommandLineCase> CommandLineCasesOfEveryPlatform() {
    using R = CommandLineRequest;
    // The mixed rows fix an order of precedence. Help beats version, an unknown option beats both,
    // and an unexpected value beats unknown options and stray arguments: `-v= --bogus` reports
    // '-v'. For `--help=1 stray -edit=2` the error names '-edit', so the first bad value on the
    // line is not necessarily the one reported.
    return {
        {{}, R::Start, false, ""},
        {{"--menu"}, R::Start, false, ""},
        {{"--edit"}, R::Start, true, ""},
        {{"-edit"}, R::Start, true, ""},
        {{"--menu", "--edit"}, R::Start, true, ""},
        {{"--help"}, R::Help, false, ""},
        {{"-h"}, R::Help, false, ""},
        {{"-help"}, R::Help, false, ""},
        {{"--version", "--help"}, R::Help, false, ""},
        {{"--version"}, R::Version, false, ""},
        {{"-v"}, R::Version, false, ""},
        {{"--bogus"}, R::UsageError, false, "Unknown option 'bogus'."},
        {{"-x", "--version"}, R::UsageError, false, "Unknown option 'x'."},
        {{"--a", "--help", "-b=1"}, R::UsageError, false, "Unknown options: a, b."},
        {{"--Help"}, R::UsageError, false, "Unknown option 'Help'."},
        {{"---help"}, R::UsageError, false, "Unknown option '-help'."},
        {{"stray"}, R::UsageError, false, "Unexpected argument 'stray'."},
        {{"--edit", "one", "two"}, R::UsageError, true, "Unexpected argument 'one'."},
        {{"-"}, R::UsageError, false, "Unexpected argument '-'."},
        {{""}, R::UsageError, false, "Unexpected argument ''."},
        {{"--", "--help"}, R::UsageError, false, "Unexpected argument '--help'."},
        {{"--help=1"}, R::UsageError, false, "Unexpected value after '--help'."},
        {{"-v=", "--bogus"}, R::UsageError, false, "Unexpected value after '-v'."},
        {{"--help=1", "stray", "-edit=2"}, R::UsageError, false, "Unexpected value after '-edit'."},
        {{"/?"}, R::UsageError, false, "Unexpected argument '/?'."},
    };
}

// Reads every case with `read` and checks what it made of it.
inline void ExpectEachCommandLineCase(
    const std::vector<CommandLineCase>& cases,
    const std::function<ParsedCommandLine(const std::vector<std::string>&)>& read) {
    for (const CommandLineCase& c : cases) {
        std::string shown;
        // The brackets tell an empty argument, shown as [], from no arguments at all, shown as
        // nothing.
        for (const std::string& argument : c.arguments) shown += "[" + argument + "]";
        SCOPED_TRACE(shown);
        const ParsedCommandLine parsed = read(c.arguments);
        EXPECT_EQ(parsed.request, c.request);
        EXPECT_EQ(parsed.openEditor, c.openEditor);
        EXPECT_EQ(parsed.error, c.error);
    }
}

}  // namespace ostrevane
