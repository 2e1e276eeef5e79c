// The file-system contract over the in-memory stand-in and the Qt layer on real files.
#include <QDir>
#include <QTemporaryDir>

#include "platform/contracts/file_system_contract.h"
#include "platform/qt/system/qt_file_system.h"

namespace ostrevane::file_system_contract {
namespace {

// Real files in a temporary folder.
class QtFiles {
public:
    static constexpr const char* kName = "Qt";
    FileSystem& Files() { return files_; }
    std::string Path(const std::string& name) const {
        return folder_.filePath(QString::fromStdString(name)).toStdString();
    }
    void MakeFolder(const std::string& path) {
        ASSERT_TRUE(QDir().mkdir(QString::fromStdString(path)));
    }

private:
    QTemporaryDir folder_;
    QtFileSystem files_;
};

using Implementations = testing::Types<MemoryFiles, QtFiles>;
INSTANTIATE_TYPED_TEST_SUITE_P(Linux, FileSystemContract, Implementations, ImplementationName);

}  // namespace
}  // namespace ostrevane::file_system_contract
