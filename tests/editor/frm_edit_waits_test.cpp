#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "editor/editor_world.h"

namespace ostrevane {
namespace {

const std::vector<Entry> kInitial = {{"A", "/bin/a", 0}, {"B", "/bin/b", 1}, {"C", "/bin/c", 2}};

// The program is ended while a command waits in a nested loop (a warning, the question, the
// file dialog): the command goes no further. Nothing is written and no box shown after the end,
// and the fields stay as they were when the wait began.
TEST(FrmEditEnded, ACommandEndedWhileItWaitsGoesNoFurther) {
    struct Case {
        const char* name;
        // Sets the window up and scripts the wait, in which `end` is to run.
        std::function<void(EditorWorld&, std::function<void()> end)> prepare;
        const char* button;
    };
    const std::vector<Case> cases = {
        {"Add, in the warning of its first save",
         [](EditorWorld& world, std::function<void()> end) {
             world.Name().Type("New");
             world.Path().Type("/bin/new");
             world.files.FailNextWrite("No space left on device");  // the second save would work
             world.boxes.ScriptWhileOpen(end);
         },
         "cmdAdd_Apply"},
        {"Apply, in the warning of its save",
         [](EditorWorld& world, std::function<void()> end) {
             world.Programs().SelectRow(1);
             world.Button("cmdEdit").Press();
             world.Name().Type("Changed");
             world.files.FailNextWrite("No space left on device");
             world.boxes.ScriptWhileOpen(end);
         },
         "cmdAdd_Apply"},
        {"Remove, at its question",
         [](EditorWorld& world, std::function<void()> end) {
             world.Programs().SelectRow(0);
             world.boxes.ScriptWhileOpen(end);
         },
         "cmdRemove"},
        {"Browse, in the file dialog",
         [](EditorWorld& world, std::function<void()> end) {
             world.Path().Type("/bin/typed");
             world.Browser().ScriptWhileOpen(end);
         },
         "cmdBrowse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorWorld world(kInitial);
        world.frmEdit.Show();
        int writesAtEnd = -1;
        std::size_t boxesAtEnd = 0;
        std::string nameAtEnd, pathAtEnd;
        c.prepare(world, [&] {
            writesAtEnd = world.files.Writes();
            boxesAtEnd = world.boxes.Boxes().size();
            nameAtEnd = world.Name().Text();
            pathAtEnd = world.Path().Text();
            world.forms.End();
        });
        world.Button(c.button).Press();

        ASSERT_TRUE(world.forms.HasEnded()) << "the wait was not reached";
        EXPECT_EQ(world.files.Bytes(EditorWorld::kListPath), FormatListFile(kInitial));
        EXPECT_EQ(world.files.Writes(), writesAtEnd);
        EXPECT_EQ(world.boxes.Boxes().size(), boxesAtEnd);
        EXPECT_EQ(world.Name().Text(), nameAtEnd);
        EXPECT_EQ(world.Path().Text(), pathAtEnd);
    }
}

// A folder that refuses every save (read-only, or a list file without write permission): each
// command tells the failure once, however many saves it makes, and the next command tells it
// again.
TEST(FrmEditSaveFailure, EachCommandTellsTheFailureOnce) {
    struct Case {
        const char* name;
        std::vector<Entry> initial;
        std::function<void(EditorWorld&)> command;
    };
    const auto add = [](EditorWorld& world) {
        world.Name().Type("New");
        world.Path().Type("/bin/new");
        world.Button("cmdAdd_Apply").Press();
    };
    const std::vector<Case> cases = {
        {"Add", kInitial, add},
        {"Add of the first entry", {}, add},
        {"Apply", kInitial,
         [](EditorWorld& world) {
             world.Programs().SelectRow(0);
             world.Button("cmdEdit").Press();
             world.Name().Type("Changed");
             world.Button("cmdAdd_Apply").Press();
         }},
        {"Remove", kInitial,
         [](EditorWorld& world) {
             world.Programs().SelectRow(0);
             world.Button("cmdRemove").Press();  // the question is answered OK
         }},
    };
    const std::string failure = std::string("Cannot save the program list to '") +
                                EditorWorld::kListPath + "': Permission denied";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorWorld world(c.initial);
        world.frmEdit.Show();
        world.files.FailChangesTo(EditorWorld::kListPath, "Permission denied");
        const auto failuresTold = [&] {
            return std::count_if(world.boxes.Boxes().begin(), world.boxes.Boxes().end(),
                                 [&](const auto& box) { return box.prompt == failure; });
        };
        c.command(world);
        EXPECT_EQ(failuresTold(), 1);
        c.command(world);
        EXPECT_EQ(failuresTold(), 2);
    }
}

}  // namespace
}  // namespace ostrevane
