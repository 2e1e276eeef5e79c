#include <gtest/gtest.h>

#include <set>

#include "platform/command_line.h"

namespace ostrevane {
namespace {

std::vector<std::string> Texts(const std::string& commandLine) {
    std::vector<std::string> texts;
    for (const CommandWord& word : SplitCommandLine(commandLine)) texts.push_back(word.text);
    return texts;
}

TEST(SplitCommandLine, SplitsAtBlanksAndKeepsQuotedBlanks) {
    const struct {
        const char* commandLine;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"xterm", {"xterm"}},
        {"  xterm   -e\ttop  ", {"xterm", "-e", "top"}},
        {"'/opt/My Tools/run' --fast", {"/opt/My Tools/run", "--fast"}},
        {"run --name='a b'c d", {"run", "--name=a bc", "d"}},
        {"run '' x", {"run", "", "x"}},
        {"run 'left open", {"run", "left open"}},
        {"echo \"a b\"", {"echo", "\"a", "b\""}},  // double quotes are ordinary characters
        {"sh -c 'echo $HOME | wc'", {"sh", "-c", "echo $HOME | wc"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Texts(c.commandLine), c.words) << c.commandLine;
    }
}

TEST(ResolveCommandLine, FindsTheProgramTheWayTheDesktopDoes) {
    const std::set<std::string> executables = {
        "/usr/bin/xterm", "/opt/My Tools/run", "/opt/My Tools/run two",
        "/opt/My/x",      "./local",           "/home/u/bin/tool"};
    const auto isExecutable = [&](const std::string& path) { return executables.count(path) != 0; };
    const std::string searchPath = "/usr/bin:/home/u/bin:";

    const struct {
        const char* commandLine;
        const char* program;  // nullptr: cannot be started
        std::vector<std::string> arguments;
    } cases[] = {
        {"xterm -e top", "/usr/bin/xterm", {"xterm", "-e", "top"}},
        {"tool", "/home/u/bin/tool", {"tool"}},
        {"local", "./local", {"local"}},  // the empty PATH entry is the working folder
        {"/usr/bin/xterm", "/usr/bin/xterm", {"/usr/bin/xterm"}},
        {"/opt/My Tools/run --fast", "/opt/My Tools/run", {"/opt/My Tools/run", "--fast"}},
        // The shortest run of words wins.
        {"/opt/My Tools/run two", "/opt/My Tools/run", {"/opt/My Tools/run", "two"}},
        // Blanks between the joined words are kept as written.
        {"/opt/My  Tools/run", nullptr, {}},
        {"'/opt/My Tools/run' 'a b'", "/opt/My Tools/run", {"/opt/My Tools/run", "a b"}},
        // A first word that names a program is taken even when a longer run would too.
        {"/opt/My/x Tools/run", "/opt/My/x", {"/opt/My/x", "Tools/run"}},
        // A word with "/" is not looked up on PATH.
        {"bin/tool", nullptr, {}},
        {"missing --help", nullptr, {}},
        {"", nullptr, {}},
        {"'/opt/My' Tools/run", nullptr, {}},  // a quoted word is never joined with the next
    };
    for (const auto& c : cases) {
        const auto resolved = ResolveCommandLine(c.commandLine, searchPath, isExecutable);
        if (c.program == nullptr) {
            EXPECT_FALSE(resolved.has_value()) << c.commandLine;
            continue;
        }
        ASSERT_TRUE(resolved.has_value()) << c.commandLine;
        EXPECT_EQ(resolved->program, c.program) << c.commandLine;
        EXPECT_EQ(resolved->arguments, c.arguments) << c.commandLine;
    }
}

}  // namespace
}  // namespace ostrevane
