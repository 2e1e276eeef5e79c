/*
 * Checks what the program prints and returns for its command line, and how a request and a path
 * become the text used to reach a running copy. Arguments go through ParseProgramArguments into
 * AnswerCommandLine, whose answer is compared with what ProgramUsageText and ProgramVersionLine
 * return. Separate tests then take those two texts apart, so that their layout is checked as well.
 */
#include "start/program_usage.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "start/running_copy.h"

namespace ostrevane {
namespace {

// getline drops the newline and yields no extra empty line after a final one, so "a\n" and "a"
// both give one line. A test that cares about the last newline has to look at the text itself.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

TEST(ProgramArguments, HelpVersionAndErrorsAreAnsweredWithTheirStatus) {
    // An empty answer means there is nothing to print and the program should go on to start.
    EXPECT_FALSE(AnswerCommandLine(ParseProgramArguments({"--edit"}), "prog"));

    const auto help = AnswerCommandLine(ParseProgramArguments({"-h"}), "C:\\x\\prog.exe");
    ASSERT_TRUE(help);
    EXPECT_EQ(help->status, 0);
    EXPECT_EQ(help->standardOutput, ProgramUsageText("C:\\x\\prog.exe"));
    EXPECT_EQ(help->standardError, "");

    const auto version = AnswerCommandLine(ParseProgramArguments({"--version"}), "prog");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->status, 0);
    EXPECT_EQ(version->standardOutput, ProgramVersionLine());
    EXPECT_EQ(version->standardError, "");

    const auto wrong = AnswerCommandLine(ParseProgramArguments({"--bogus"}), "prog");
    ASSERT_TRUE(wrong);
    // A usage error leaves standard output empty and puts the message and the help on standard
    // error, with a status that differs from the 0 of help and version.
    EXPECT_EQ(wrong->status, 2);
    EXPECT_EQ(wrong->standardOutput, "");
    EXPECT_EQ(wrong->standardError,
              "ostrevane: Unknown option 'bogus'.\n" + ProgramUsageText("prog"));
}

TEST(ProgramUsage, TheVersionLineNamesTheProgramAndItsVersion) {
    const std::string line = ProgramVersionLine();
    ASSERT_EQ(line.rfind("Ostrevane ", 0), 0u) << line;
    ASSERT_EQ(line.back(), '\n');
    // The prefix takes 10 characters and the newline one more: "Ostrevane 1.2.3\n" has 16, which
    // leaves 5 for "1.2.3". The two assertions above guarantee at least 11 characters, so the
    // subtraction cannot wrap around.
    const std::string number = line.substr(10, line.size() - 11);
    int dots = 0;
    for (const char c : number) {
        if (c == '.') {
            ++dots;
        } else {
            EXPECT_TRUE(c >= '0' && c <= '9') << number;
        }
    }
    EXPECT_EQ(dots, 2) << number;
}

// Every option is listed with all of its description, in one column, within 79 columns.
TEST(ProgramUsage, TheHelpListsEveryOptionWrappedInOneColumn) {
    const std::string text = ProgramUsageText("/usr/bin/ostrevane");
    const std::vector<std::string> lines = Lines(text);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Usage: /usr/bin/ostrevane [options]");
    EXPECT_EQ(lines[1], ProgramDescription());
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "Options:");

    // Zero stands for "not known yet"; the first option sets the column and the others must match
    // it.
    std::size_t column = 0;
    std::size_t next = 4;
    for (const ProgramOptionText& option : ProgramOptionTexts()) {
        ASSERT_LT(next, lines.size()) << option.longName;
        std::string names = "  ";
        if (!option.shortName.empty()) names.append("-").append(option.shortName).append(", ");
        names.append("--").append(option.longName);
        // Asks for at least two blanks between the names and the description, even after the
        // longest names.
        EXPECT_EQ(lines[next].rfind(names + "  ", 0), 0u) << lines[next];
        const std::size_t start = lines[next].find_first_not_of(' ', names.size());
        if (column == 0) column = start;
        EXPECT_EQ(start, column) << lines[next];
        std::string description = lines[next].substr(start);
        EXPECT_LE(lines[next].size(), 79u) << lines[next];
        // Continuation lines stand in the same column under blanks.
        while (++next < lines.size() && lines[next].rfind(std::string(column, ' '), 0) == 0) {
            // An option's own line cannot be taken for a continuation, because its dashes stand
            // left of the column.
            EXPECT_NE(lines[next][column], ' ') << lines[next];
            EXPECT_LE(lines[next].size(), 79u) << lines[next];
            // Joining with one blank undoes the wrapping, so a word lost, doubled or split at a
            // line break shows up in the comparison below.
            description += " " + lines[next].substr(column);
        }
        EXPECT_EQ(description, option.description);
    }
    EXPECT_EQ(next, lines.size()) << "nothing follows the options";
    EXPECT_EQ(text.back(), '\n');
}

TEST(RunningCopyRequest, TheTwoRequestsTravelAsWordsAndNothingElseIsOne) {
    for (const auto request : {RunningCopyRequest::Menu, RunningCopyRequest::Edit}) {
        EXPECT_EQ(RequestFromWord(RequestWord(request)), request);
    }
    // The round trip above would still pass if both directions changed together; these lines pin
    // the words themselves.
    EXPECT_EQ(RequestWord(RunningCopyRequest::Menu), "menu");
    EXPECT_EQ(RequestWord(RunningCopyRequest::Edit), "edit");
    // Near misses: other case, a trailing blank or newline, and both words run together must not
    // be accepted.
    for (const char* word : {"", "Menu", "EDIT", "menu ", "edit\n", "exit", "menuedit"}) {
        EXPECT_FALSE(RequestFromWord(word)) << word;
    }
}

// The key is 64-bit FNV-1a in hex: the published values of that hash, so a later build finds
// the copy an earlier one started.
TEST(RunningCopyKey, IsTheFowlerNollVoHashOfThePathInSixteenHexDigits) {
    EXPECT_EQ(RunningCopyKey(""), "cbf29ce484222325");
    EXPECT_EQ(RunningCopyKey("a"), "af63dc4c8601ec8c");
    EXPECT_EQ(RunningCopyKey("foobar"), "85944171f73967e8");

    // The paths differ by one missing letter, by folder or only in case, and one holds a byte
    // outside ASCII. The \xC9 escape ends at the L, which is not a hex digit.
    const std::vector<std::string> paths = {"C:\\TOOLS\\PROGAMS.LST",
                                            "C:\\TOOLS\\PROGAMS.LS",
                                            "C:\\TOOLS2\\PROGAMS.LST",
                                            "/home/ann/.config/ostrevane/Progams.lst",
                                            "/home/ann/.config/ostrevane/progams.lst",
                                            std::string("C:\\T\xC9L\\PROGAMS.LST")};
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string key = RunningCopyKey(paths[i]);
        EXPECT_EQ(key.size(), 16u);
        EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos) << key;
        EXPECT_EQ(RunningCopyKey(paths[i]), key);
        // Comparing with the earlier paths covers each pair once, 15 for these six.
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(RunningCopyKey(paths[j]), key) << paths[i];
    }
}

}  // namespace
}  // namespace ostrevane
