#include <gtest/gtest.h>

#include <set>

#include "platform/shared/command_line.h"

namespace ostrevane {
namespace {

using namespace std::string_literals;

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
        {"  xterm   -e top  ", {"xterm", "-e", "top"}},
        {"'/opt/My Tools/run' --fast", {"/opt/My Tools/run", "--fast"}},
        {"run --name='a b'c d", {"run", "--name=a bc", "d"}},
        {"run '' x", {"run", "", "x"}},
        {"run 'left open", {"run", "'left", "open"}},  // a quote nothing closes is a character
        {"/x/'my dir'/y z", {"/x/my dir/y", "z"}},
        {"Bob's 'x y' Smiths' z", {"Bob's", "x y", "Smiths'", "z"}},
        {"Zoë's 'x y'", {"Zoë's", "x y"}},         // a letter outside ASCII is a letter too
        {"echo \"a b\"", {"echo", "\"a", "b\""}},  // double quotes are ordinary characters
        {"sh -c 'echo $HOME | wc'", {"sh", "-c", "echo $HOME | wc"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Texts(c.commandLine), c.words) << c.commandLine;
    }
}

TEST(ResolveCommandLine, FindsTheProgramTheWayTheDesktopDoes) {
    const std::set<std::string> executables = {"/usr/bin/xterm",
                                               "/opt/My Tools/run",
                                               "/opt/My Tools/run two",
                                               "/opt/My/x",
                                               "./local",
                                               "/home/u/bin/tool",
                                               "/usr/bin/tr",
                                               "/home/u/Bob's tools/run.sh",
                                               "/home/u/The Smiths' files/go",
                                               "/home/u/'quoted' dir/run"};
    // A path reaches the system as a C string: a NUL ends it there.
    const auto isExecutable = [&](const std::string& path) {
        return executables.count(path.c_str()) != 0;
    };
    const std::string searchPath = "/usr/bin:/home/u/bin:";

    const struct {
        std::string commandLine;
        const char* program;  // nullptr: cannot be started
        std::vector<std::string> arguments;
    } cases[] = {
        {"xterm -e top", "/usr/bin/xterm", {"xterm", "-e", "top"}},
        {"tool", "/home/u/bin/tool", {"tool"}},
        {"local", "./local", {"local"}},  // the empty PATH entry is the working folder
        {"/usr/bin/xterm", "/usr/bin/xterm", {"/usr/bin/xterm"}},
        {"/opt/My Tools/run --fast", "/opt/My Tools/run", {"/opt/My Tools/run", "--fast"}},
        // The whole line names a program: it starts alone, before any splitting.
        {"/opt/My Tools/run two", "/opt/My Tools/run two", {"/opt/My Tools/run two"}},
        // Otherwise the shortest run of words wins.
        {"/opt/My Tools/run two 3", "/opt/My Tools/run", {"/opt/My Tools/run", "two", "3"}},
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
        // An apostrophe is an ordinary character: in a path as Browse fills it in, in a path
        // followed by arguments, beside quotes that pair, and in an argument.
        {"/home/u/Bob's tools/run.sh",
         "/home/u/Bob's tools/run.sh",
         {"/home/u/Bob's tools/run.sh"}},
        {"/home/u/Bob's tools/run.sh --fast 'two words'",
         "/home/u/Bob's tools/run.sh",
         {"/home/u/Bob's tools/run.sh", "--fast", "two words"}},
        {"/home/u/The Smiths' files/go 'a b' c",
         "/home/u/The Smiths' files/go",
         {"/home/u/The Smiths' files/go", "a b", "c"}},
        // A quote that opens a group is closed by the next quote, an apostrophe too.
        {"xterm -T 'Bob's list' -e Bob's",
         "/usr/bin/xterm",
         {"xterm", "-T", "Bobs", "list'", "-e", "Bob's"}},
        {"xterm -title Bob's 'a b'", "/usr/bin/xterm", {"xterm", "-title", "Bob's", "a b"}},
        // Quotes in a path taken whole are its own characters.
        {"/home/u/'quoted' dir/run", "/home/u/'quoted' dir/run", {"/home/u/'quoted' dir/run"}},
        // A control character starts nothing, however the rest would resolve: a NUL would cut
        // the path short and start another program than the one written.
        {"/usr/bin/tr\0ue"s, nullptr, {}},
        {"/usr/bin/tr\0"s, nullptr, {}},
        {"xterm\t-e top", nullptr, {}},
        {"xterm -e top\n", nullptr, {}},
        {"xterm\r\n", nullptr, {}},
        {"xterm -T \x1b[31m", nullptr, {}},
        {"xterm \x7f", nullptr, {}},
    };
    for (const auto& c : cases) {
        const auto resolved = ResolveCommandLine(c.commandLine, searchPath, isExecutable);
        if (c.program == nullptr) {
            EXPECT_FALSE(resolved.has_value()) << c.commandLine;
            continue;
        }
        if (!resolved) {
            ADD_FAILURE() << "cannot be started: " << c.commandLine;
            continue;
        }
        EXPECT_EQ(resolved->program, c.program) << c.commandLine;
        EXPECT_EQ(resolved->arguments, c.arguments) << c.commandLine;
    }
}

}  // namespace
}  // namespace ostrevane
