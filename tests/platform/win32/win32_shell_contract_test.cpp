// The shell contract over the in-memory stand-in and the Win32 layer, starting a small reporter
// program under Wine.
#include "platform/contracts/shell_contract.h"
#include "platform/win32/win32_shell.h"
#include "platform/win32/win32_test_folder.h"

namespace ostrevane::shell_contract {
namespace {

class Win32ShellLayer {
public:
    static constexpr const char* kName = "Win32";
    static constexpr bool kRefusesEveryControlCharacter = false;
    ProgramShell& Shell() { return shell_; }
    // The reporter writes what it was given to the file its last argument names.
    std::string StartableLine(const std::string& tag, const std::string& arguments = "") const {
        return "\"" + win32_test::ProgramFolder() + "\\show_state_reporter.exe\" " +
               (arguments.empty() ? "" : arguments + " ") + "\"" + folder_.Path(tag) + "\"";
    }
    // Each start under Wine takes a while.
    bool Started(const std::string& tag) const {
        return win32_test::WaitForFile(folder_.Path(tag), std::chrono::seconds(60)).has_value();
    }
    std::string MissingLine() const { return folder_.Path("missing.exe"); }

private:
    win32_test::TestFolder folder_;
    Win32Shell shell_;
};

using Layers = testing::Types<MemoryShellLayer, Win32ShellLayer>;
INSTANTIATE_TYPED_TEST_SUITE_P(Windows, ShellContract, Layers, ImplementationName);

}  // namespace
}  // namespace ostrevane::shell_contract
