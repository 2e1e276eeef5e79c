/*
 * Starts real shell scripts through QtShell and checks what they saw of their own process. The
 * fixture writes a reporter script that records its arguments and surroundings in files beside a
 * report path; a test launches it, waits for the report and then reads those files. The reading
 * must come after the wait, since the program runs independently of the test. Launches that must
 * fail are checked by the error number raised and by the absence of leftover child processes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/qt/system/qt_shell.h"
#include "runtime/runtime_error.h"
#include "support/error_number.h"

namespace ostrevane {
namespace {

namespace fs = std::filesystem;

// A file that is missing or cannot be opened reads as an empty string, so a comparison with the
// expected text fails rather than the read itself.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits (bounded) until the started program has written its report.
bool WaitForFile(const fs::path& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (fs::exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

class LinuxShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/ostrevane-shell-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // The script renames this file into place as its last step, so once it exists the .args,
        // .stdin, .cwd, .env and .stat files beside it are complete.
        report_ = folder_ / "report";
        // The program tells what it got: its arguments one a line, where its standard input
        // comes from, its working folder, an inherited variable, and its process and session.
        WriteScript(folder_ / "reporter",
                    "#!/bin/sh\n"
                    "out=\"" +
                        report_.string() +
                        "\"\n"
                        "printf '%s\\n' \"$@\" > \"$out.args\"\n"
                        "readlink /proc/$$/fd/0 > \"$out.stdin\"\n"
                        "pwd > \"$out.cwd\"\n"
                        "echo \"$OSTREVANE_SHELL_TEST\" > \"$out.env\"\n"
                        "cut -d' ' -f4,6 /proc/$$/stat > \"$out.stat\"\n"
                        "echo $$ > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n");
        // Set in the test's own process, so the script can see it only by inheriting the
        // environment.
        setenv("OSTREVANE_SHELL_TEST", "inherited", 1);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Creates the parent folders too, which lets tests name a script in a folder that does not
    // exist yet. The stream closes at the end of its statement, before anything can execute the
    // file.
    static void WriteScript(const fs::path& path, const std::string& text, bool executable = true) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
        chmod(path.c_str(), executable ? 0755 : 0644);
    }

    // One entry per line, so an argument containing a line break would come back as two. A start
    // without arguments gives one empty entry, because printf still prints its format once.
    std::vector<std::string> ReportedArguments() const {
        std::vector<std::string> lines;
        std::istringstream text(ReadAll(report_.string() + ".args"));
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        return lines;
    }

    fs::path folder_;
    fs::path report_;
    QtShell shell_;
};

TEST_F(LinuxShellTest, StartsTheProgramDetachedWithItsArguments) {
    const std::uint32_t task =
        shell_.Shell((folder_ / "reporter").string() + " one 'two words'", 1);
    ASSERT_TRUE(WaitForFile(report_));

    EXPECT_EQ(ReportedArguments(), (std::vector<std::string>{"one", "two words"}));
    EXPECT_EQ(ReadAll(report_.string() + ".stdin"), "/dev/null\n");
    EXPECT_EQ(ReadAll(report_.string() + ".cwd"), fs::current_path().string() + "\n");
    EXPECT_EQ(ReadAll(report_.string() + ".env"), "inherited\n");
    // The script's $$ matches the returned number only if that number is the process running the
    // script, not an intermediate one.
    const std::string pid = std::to_string(task);
    EXPECT_EQ(ReadAll(report_), pid + "\n");
    // Its own session, and not a child of the launcher: nothing here has to wait for it.
    std::istringstream stat(ReadAll(report_.string() + ".stat"));
    // The script cut fields 4 and 6 from its stat line, the parent's process id and the session
    // id, in that order.
    std::string parent, session;
    stat >> parent >> session;
    EXPECT_EQ(session, pid);
    EXPECT_NE(parent, std::to_string(getpid()));
    // waitpid fails with ECHILD only when there is no child at all; a running child would give 0
    // and an ended one its id. Clearing errno first keeps an old value from passing the check.
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD) << "the launcher was left with a child to reap";
}

TEST_F(LinuxShellTest, FindsProgramsOnPathAndInFoldersWithBlanks) {
    // The wrapper passes its arguments on to reporter. Its path is later given unquoted, so the
    // blank in "My Tools" must not end the program's name.
    WriteScript(folder_ / "My Tools" / "run",
                "#!/bin/sh\nexec \"" + (folder_ / "reporter").string() + "\" \"$@\"\n");
    // Copied into a string because the setenv below may invalidate the pointer getenv returned.
    const std::string oldPath = std::getenv("PATH");
    setenv("PATH", (folder_.string() + ":" + oldPath).c_str(), 1);
    shell_.Shell("reporter --from-path", 1);
    setenv("PATH", oldPath.c_str(), 1);
    ASSERT_TRUE(WaitForFile(report_));
    EXPECT_EQ(ReportedArguments(), (std::vector<std::string>{"--from-path"}));

    // Without this the next wait would succeed at once on the old report and read the previous
    // arguments.
    fs::remove(report_);
    shell_.Shell((folder_ / "My Tools" / "run").string() + " --fast", 3);
    ASSERT_TRUE(WaitForFile(report_));
    EXPECT_EQ(ReportedArguments(), (std::vector<std::string>{"--fast"}));

    // An apostrophe in a folder's name, as the file dialog fills it in.
    WriteScript(folder_ / "Bob's tools" / "run",
                "#!/bin/sh\nexec \"" + (folder_ / "reporter").string() + "\" \"$@\"\n");
    fs::remove(report_);
    shell_.Shell((folder_ / "Bob's tools" / "run").string() + " 'two words'", 1);
    ASSERT_TRUE(WaitForFile(report_));
    EXPECT_EQ(ReportedArguments(), (std::vector<std::string>{"two words"}));
}

TEST_F(LinuxShellTest, NeverRunsTheCommandLineThroughAShell) {
    // A shell would expand $HOME and the star and end the command at the semicolon; here each must
    // arrive as a literal argument.
    shell_.Shell((folder_ / "reporter").string() + " $HOME * ; x", 1);
    ASSERT_TRUE(WaitForFile(report_));
    EXPECT_EQ(ReportedArguments(), (std::vector<std::string>{"$HOME", "*", ";", "x"}));
}

// (An empty line, a NUL and the other control characters are the shell contract's.)
TEST_F(LinuxShellTest, AProgramThatCannotStartIsErrorFiftyThree) {
    // Each name fails differently: no file, no execute permission, no recognised program format, a
    // folder, and a script whose interpreter does not exist.
    WriteScript(folder_ / "not-executable", "#!/bin/sh\ntrue\n", false);
    WriteScript(folder_ / "not-a-program", "just some text\n");
    fs::create_directories(folder_ / "a-folder");
    WriteScript(folder_ / "bad-interpreter", "#!/nonexistent/interpreter\n");
    for (const std::string name :
         {"missing", "not-executable", "not-a-program", "a-folder", "bad-interpreter"}) {
        EXPECT_EQ(ErrorNumberOf([&] { shell_.Shell((folder_ / name).string(), 1); }), kFileNotFound)
            << name;
    }
    // With no slash in the name this goes through the PATH search, unlike the full paths above.
    EXPECT_EQ(ErrorNumberOf([&] { shell_.Shell("ostrevane-no-such-program-on-path", 1); }),
              kFileNotFound);
    // Failed starts must leave no child behind either.
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

}  // namespace
}  // namespace ostrevane
