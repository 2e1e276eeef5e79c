#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>
#include <vector>

#include "platform/qt/child_process.h"
#include "platform/qt/system/qt_list_file_watcher.h"

namespace ostrevane {
namespace {

// As a careful writer saves: a new file renamed over the old one.
void WriteAtomically(const std::string& path, const std::string& bytes) {
    std::ofstream(path + ".new", std::ios::binary) << bytes;
    ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
}

class ListFileWatcherTest : public ::testing::Test {
protected:
    void Append(const std::string& bytes) {
        std::ofstream file(path, std::ios::binary | std::ios::app);
        ASSERT_TRUE(file.is_open());
        file << bytes;
    }
    // Makes each change in turn: each is seen once it settles, as one call.
    void ExpectEachSeenOnce(const std::vector<std::function<void()>>& changes) {
        for (std::size_t i = 0; i < changes.size(); ++i) {
            SCOPED_TRACE(i);
            const int before = calls;
            changes[i]();
            EXPECT_TRUE(QTest::qWaitFor([&] { return calls > before; }, 2000));
            // A burst is one call: nothing more follows once it has settled.
            QTest::qWait(3 * QtListFileWatcher::kSettleMilliseconds);
            EXPECT_EQ(calls, before + 1);
        }
    }

    TempFolder folder;
    std::string path = (folder.Path() / "Progams.lst").string();
    int calls = 0;
};

// In a folder of any name: paths are bytes, whether or not they are UTF-8.
TEST_F(ListFileWatcherTest, EveryKindOfChangeIsSeenOnceItSettles) {
    for (const char* name : {"plain", "caf\xe9"}) {
        SCOPED_TRACE(name);
        std::filesystem::create_directory(folder.Path() / name);
        path = (folder.Path() / name / "Progams.lst").string();
        calls = 0;
        WriteAtomically(path, "\"A\",\"a\",0\r\n");
        QtListFileWatcher watcher(path, [this] { ++calls; });
        // Replaced atomically (twice: the watch on the file must follow the new one), written in
        // place, removed, made again.
        ExpectEachSeenOnce({
            [&] { WriteAtomically(path, "\"B\",\"b\",0\r\n"); },
            [&] { WriteAtomically(path, "\"C\",\"c\",0\r\n"); },
            [&] { Append("\"D\",\"d\",0\r\n"); },
            [&] { ASSERT_EQ(std::remove(path.c_str()), 0); },
            [&] { WriteAtomically(path, "\"E\",\"e\",0\r\n"); },
            [&] { Append("\"F\",\"f\",0\r\n"); },
        });
    }
}

// The file replaced by a save lives on while something keeps it: another process that holds it
// open, or a second name. The list is followed by its name, so an edit in place of the file that
// replaced it is still seen.
TEST_F(ListFileWatcherTest, TheListIsFollowedByItsNameWhileTheFileItReplacedLivesOn) {
    const std::string other = folder / "other-name.lst";
    struct Case {
        const char* what;
        std::function<void()> keep;
    };
    int held = -1;
    const std::vector<Case> cases = {
        {"held open by another process", [&] { held = open(path.c_str(), O_RDONLY | O_CLOEXEC); }},
        {"with a second hard link", [&] { ASSERT_EQ(link(path.c_str(), other.c_str()), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAtomically(path, "\"A\",\"a\",0\r\n");
        c.keep();
        calls = 0;
        QtListFileWatcher watcher(path, [this] { ++calls; });
        ExpectEachSeenOnce({
            [&] { WriteAtomically(path, "\"B\",\"b\",0\r\n"); },
            [&] { Append("\"C\",\"c\",0\r\n"); },
            [&] { WriteAtomically(path, "\"D\",\"d\",0\r\n"); },
            [&] { Append("\"E\",\"e\",0\r\n"); },
        });
        if (held >= 0) close(std::exchange(held, -1));
        unlink(other.c_str());
    }
}

TEST_F(ListFileWatcherTest, AChangeWhileTheCallbackRunsIsLookedAtAfterItReturnsNotInsideIt) {
    WriteAtomically(path, "\"A\",\"a\",0\r\n");
    int depth = 0;
    int deepest = 0;
    QtListFileWatcher watcher(path, [&] {
        ++calls;
        deepest = std::max(deepest, ++depth);
        if (calls == 1) {
            // As a message box would: a nested event loop while the file changes again.
            WriteAtomically(path, "\"B\",\"b\",0\r\n");
            QEventLoop nested;
            QTimer::singleShot(4 * QtListFileWatcher::kSettleMilliseconds, &nested,
                               &QEventLoop::quit);
            nested.exec();
        }
        --depth;
    });
    WriteAtomically(path, "\"C\",\"c\",0\r\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls >= 2; }, 3000));
    EXPECT_EQ(deepest, 1);
}

}  // namespace
}  // namespace ostrevane
