// The shell contract over the in-memory stand-in and the Linux layer, starting small scripts in a
// temporary folder.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/contracts/shell_contract.h"
#include "platform/qt/system/qt_shell.h"

namespace ostrevane::shell_contract {
namespace {

namespace fs = std::filesystem;

// Supplies the shared contract tests with a command line that starts, one that cannot, and a way
// to see whether a program ran. Each instance owns a fresh temporary folder, so a trace left under
// another instance cannot be mistaken for its own.
class LinuxShellLayer {
public:
    static constexpr const char* kName = "Linux";
    static constexpr bool kRefusesEveryControlCharacter = true;
    LinuxShellLayer() {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
        char pattern[] = "/tmp/ostrevane-shell-contract-XXXXXX";
        if (mkdtemp(pattern) == nullptr) throw std::runtime_error("no temporary folder");
        folder_ = pattern;
        // Leaves its trace in the file its last argument names.
        std::ofstream(folder_ / "tracer")
            << "#!/bin/sh\n"
               "for last in \"$@\"; do :; done\n"
               "echo ran > \"$last.tmp\" && mv \"$last.tmp\" \"$last\"\n";
        // The temporary stream above is closed by now; Linux refuses to execute a file still open
        // for writing.
        chmod((folder_ / "tracer").c_str(), 0755);
    }
    ~LinuxShellLayer() { fs::remove_all(folder_); }

    ProgramShell& Shell() { return shell_; }
    // The tag's path goes last because tracer writes to its last argument: tag "t" with arguments
    // "a b" gives tracer, a, b, t, with tracer and t as full paths.
    std::string StartableLine(const std::string& tag, const std::string& arguments = "") const {
        return (folder_ / "tracer").string() + (arguments.empty() ? "" : " " + arguments) + " " +
               (folder_ / tag).string();
    }
    // Returns as soon as the trace exists, but a false answer takes the full ten seconds.
    bool Started(const std::string& tag) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (fs::exists(folder_ / tag)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    std::string MissingLine() const { return (folder_ / "missing").string(); }

private:
    fs::path folder_;
    QtShell shell_;
};

using Layers = testing::Types<MemoryShellLayer, LinuxShellLayer>;
INSTANTIATE_TYPED_TEST_SUITE_P(Linux, ShellContract, Layers, ImplementationName);

}  // namespace
}  // namespace ostrevane::shell_contract
