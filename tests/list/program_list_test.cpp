#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "list/list_file.h"
#include "list/program_list.h"

namespace ostrevane {
namespace {

// A list read from a file, then edited at random for long enough that the bytes left behind
// are dropped many times over; after every change it must hold what a plain vector holds.
TEST(ProgramListStorage, EditsOfALoadedListKeepEveryEntryAndDropTheBytesLeftBehind) {
    std::mt19937 random(1512);
    std::vector<Entry> model;
    for (int i = 0; i < 2000; ++i)
        model.push_back({"Program " + std::to_string(i), "/usr/bin/p" + std::to_string(i), 1});
    ProgramList list = ParseListFile(FormatListFile(model)).entries;
    ASSERT_EQ(list.ToEntries(), model);

    const auto text = [&random](std::size_t longest) {
        return std::string(std::uniform_int_distribution<std::size_t>(0, longest)(random), 'x');
    };
    for (int step = 0; step < 20000; ++step) {
        const std::size_t at =
            std::uniform_int_distribution<std::size_t>(0, model.size() - 1)(random);
        switch (step % 4) {
            case 0:
            case 1: {
                const Entry entry{text(80) + "r", text(200), static_cast<std::int16_t>(step)};
                list.Replace(at, entry.name, entry.path, entry.style);
                model[at] = entry;
                break;
            }
            case 2: {
                list.Blank(at);
                list.RemoveNameless();
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            }
            case 3: {
                const Entry entry{text(40) + "a", text(100), 2};
                list.Append(entry.name, entry.path, entry.style);
                model.push_back(entry);
                break;
            }
        }
        ASSERT_EQ(list.size(), model.size()) << "step " << step;
        if (step % 500 == 0) {
            ASSERT_EQ(list.ToEntries(), model) << "step " << step;
        }
    }
    EXPECT_EQ(list.ToEntries(), model);
    std::size_t used = 0;
    for (const Entry& entry : model) used += entry.name.size() + entry.path.size();
    EXPECT_LE(list.Text().size(), 2 * used + 64 * 1024) << "the bytes left behind are kept";
}

// Only the name decides: an entry with a name and an empty path stays, one with a path and no
// name goes, and the others keep their order, paths and run styles.
TEST(ProgramListStorage, RemovingTheNamelessKeepsEntriesWithAnEmptyPath) {
    ProgramList list(std::vector<Entry>{
        {"A", "", 0}, {"", "/bin/b", 1}, {"C", "/bin/c", 2}, {"", "", 0}, {"E", "", -3}});
    list.RemoveNameless();
    EXPECT_EQ(list.ToEntries(),
              (std::vector<Entry>{{"A", "", 0}, {"C", "/bin/c", 2}, {"E", "", -3}}));
}

TEST(ProgramListStorage, AnEmptiedListGivesItsStorageBack) {
    ProgramList list(std::vector<Entry>{{"A", "a", 0}, {"B", "b", 1}});
    list.Blank(0);
    list.Blank(1);
    list.RemoveNameless();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.Text().size(), 0u);
}

}  // namespace
}  // namespace ostrevane
