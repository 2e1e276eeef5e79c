// The file-system contract over the in-memory stand-in and the Win32 layer on real files.
#include "platform/contracts/file_system_contract.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_test_folder.h"

namespace ostrevane::file_system_contract {
namespace {

// Real files in a temporary folder.
class Win32Files {
public:
    static constexpr const char* kName = "Win32";
    FileSystem& Files() { return files_; }
    std::string Path(const std::string& name) const { return folder_.Path(name); }
    void MakeFolder(const std::string& path) {
        ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr));
    }

private:
    win32_test::TestFolder folder_;
    Win32FileSystem files_;
};

using Implementations = testing::Types<MemoryFiles, Win32Files>;
INSTANTIATE_TYPED_TEST_SUITE_P(Windows, FileSystemContract, Implementations, ImplementationName);

}  // namespace
}  // namespace ostrevane::file_system_contract
