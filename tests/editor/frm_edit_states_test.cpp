// The editor's states: sequences of user events, each followed by the state of the buttons, the
// mode, the entry fields and the selection, and the message box the event showed. After every
// event the program box, the list file and the launch items must show the same list.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor_world.h"

namespace ostrevane {
namespace {

// What the user sees of the editor. A field left out in the table below has the value the window
// shows when it opens on the list A, B, C.
struct State {
    bool addApply = false;       // cmdAdd_Apply enabled
    std::string mode = "Add";    // cmdAdd_Apply's caption
    // One flag serves both buttons: Observe reads it from cmdEdit, and the test then compares
    // cmdRemove with the same value, so the two must agree after each step.
    bool editRemove = false;     // cmdEdit and cmdRemove enabled
    std::string name, path;      // the entry fields
    int style = 0;               // Combo1's row
    int selected = -1;           // lstPrograms' row, -1 for none
    // An entry with an empty name shows as nothing between two bars, as in "A||C". No rows and one
    // unnamed row would both give "", but ExpectListsAgree compares the rows themselves.
    std::string rows = "A|B|C";  // lstPrograms' rows joined with "|"
    // Compares every field, so a field added to State takes part at once and has to be filled in
    // by Observe as well.
    bool operator==(const State&) const = default;
};

// GoogleTest finds this function through the namespace of State and uses it to print both sides of
// a failed comparison, so that a failure can be read against the table.
void PrintTo(const State& s, std::ostream* out) {
    *out << "{addApply " << s.addApply << ", \"" << s.mode << "\", editRemove " << s.editRemove
         << ", name \"" << s.name << "\", path \"" << s.path << "\", style " << s.style
         << ", selected " << s.selected << ", rows \"" << s.rows << "\"}";
}

// What the user does and what must be seen right afterwards. `after` gives the whole state and not
// the difference from the step before, so a value that lasts has to be repeated in each step.
struct Step {
    std::string event;
    State after;
    // Compared with the prompts of all boxes the event showed, joined together, so a second,
    // unexpected box fails the step too. A step that leaves this out demands that no prompt
    // appeared.
    std::string box = {};  // prompt of the message box the event showed; "" for none
};

// The steps run in order on one editor, each from the state the last one left.
struct Scenario {
    std::string title;
    std::vector<Step> steps;
    // The rows in State show names only; this also covers the path and the run style of each
    // entry.
    std::vector<Entry> listAfter;  // the program list after the last step
};

// The three entries have different run styles, 0, 1 and 2, so that loading the wrong row shows in
// Combo1 as well. The scenarios copy from this list while they are initialised, so it has to stand
// above them.
const std::vector<Entry> kInitial = {{"A", "/bin/a", 0}, {"B", "/bin/b", 1}, {"C", "/bin/c", 2}};
const std::string kInvalid = "Invalid Entry! Please enter all required information";

std::string Joined(const std::vector<std::string>& rows) {
    std::string joined;
    // The bar goes before each row but the first: A, B and C give "A|B|C", and an empty list gives
    // "".
    for (std::size_t i = 0; i < rows.size(); ++i) joined += (i ? "|" : "") + rows[i];
    return joined;
}

State Observe(const EditorWorld& world) {
    // The values go by position, so their order has to be that of State's fields. Name and path
    // are both strings, so swapping them would still compile.
    return {world.Button("cmdAdd_Apply").Enabled(),
            world.Button("cmdAdd_Apply").Caption(),
            world.Button("cmdEdit").Enabled(),
            world.Name().Text(),
            world.Path().Text(),
            world.RunStyle().ListIndex(),
            world.Programs().ListIndex(),
            Joined(world.Programs().Rows())};
}

// Acts as the user: "open", "type name X", "type path X", "select R", "pick R" (run style),
// "press Edit|Add|Apply|Cancel", "remove ok|cancel", "browse FILE|cancel".
void Perform(EditorWorld& world, const std::string& event) {
    // Reading with >> skips blanks, so verb and what are single words; for "open", what stays
    // empty.
    std::istringstream words(event);
    std::string verb, what;
    words >> verb >> what;
    std::string rest;
    // This takes the rest of the line, including the one blank that follows what. Dropping that
    // blank leaves the text exactly as typed: "type name " followed by two more blanks types a
    // name of two blanks, and "type name " alone types an empty one.
    std::getline(words, rest);
    // substr(1) throws on an empty string, so an event with nothing after its second word is
    // caught first.
    const std::string text = rest.empty() ? std::string() : rest.substr(1);
    if (verb == "open") {
        world.frmEdit.Show();
    } else if (verb == "type") {
        (what == "name" ? world.Name() : world.Path()).Type(text);
    } else if (verb == "select") {
        world.Programs().SelectRow(std::stoi(what));
    } else if (verb == "pick") {
        world.RunStyle().Pick(std::stoi(what));
    } else if (verb == "press") {
        // Add and Apply are one button with two captions, so both words press cmdAdd_Apply. The
        // word itself does not check the mode; the caption in the expected states does.
        const std::string button = what == "Edit"     ? "cmdEdit"
                                   : what == "Cancel" ? "cmdCancel"
                                                      : "cmdAdd_Apply";
        world.Button(button).Press();
    } else if (verb == "remove") {
        // The confirmation is asked while the button is being pressed, so its answer has to be
        // waiting beforehand.
        world.boxes.ScriptAnswer(what == "ok" ? vbOK : vbCancel);
        world.Button("cmdRemove").Press();
    } else if (verb == "browse") {
        // No value stands for a cancel. The file is the single word read above, so its path can
        // hold no blanks.
        world.Browser().ScriptChoice(what == "cancel" ? std::nullopt
                                                      : std::optional<std::string>(what));
        world.Button("cmdBrowse").Press();
    } else {
        // FAIL leaves only this function, which therefore has to return void; the test goes on and
        // compares the state with the table.
        FAIL() << "unknown event " << event;
    }
}

// The box, the file and the tray menu show the same list after every event.
void ExpectListsAgree(const EditorWorld& world) {
    // The list in Module1 is the measure for the other three. Comparing whole vectors catches a
    // wrong order as well as a missing or doubled row.
    const std::vector<std::string> names = world.Names();
    EXPECT_EQ(world.Programs().Rows(), names) << "program box";
    EXPECT_EQ(world.launchItems, names) << "launch items";
    // Holds no value when there is no such file, which is not the same as a file without contents.
    const std::optional<std::string> file = world.files.Bytes(EditorWorld::kListPath);
    if (world.list.Entries().empty()) {
        EXPECT_FALSE(file.has_value()) << "an empty list leaves no list file";
    } else {
        // Compares the bytes with a fresh formatting of the list; a missing file holds no value
        // and so fails here too.
        EXPECT_EQ(file, FormatListFile(world.list.Entries())) << "list file";
    }
}

// clang-format off
const std::vector<Scenario> kScenarios = {
    {"the window opens in add mode, empty, with Add, Edit and Remove disabled", {
        {"open", {}},
    }, kInitial},
    {"a change of the name enables Add; a path alone does not", {
        {"open", {}},
        {"type path /usr/bin/x", {.path = "/usr/bin/x"}},
        {"type name X", {.addApply = true, .name = "X", .path = "/usr/bin/x"}},
        {"type name ", {.addApply = true, .path = "/usr/bin/x"}},
    }, kInitial},
    {"Add with both fields filled appends the entry and clears the fields", {
        {"open", {}},
        {"select 1", {.editRemove = true, .selected = 1}},
        {"type name New", {.addApply = true, .editRemove = true, .name = "New", .selected = 1}},
        {"type path /usr/bin/new --fast",
            {.addApply = true, .editRemove = true, .name = "New", .path = "/usr/bin/new --fast",
             .selected = 1}},
        {"pick 2",
            {.addApply = true, .editRemove = true, .name = "New", .path = "/usr/bin/new --fast",
             .style = 2, .selected = 1}},
        {"press Add", {.rows = "A|B|C|New"}},
    }, {kInitial[0], kInitial[1], kInitial[2], {"New", "/usr/bin/new --fast", 2}}},
    {"a name of blanks is accepted as it stands", {
        {"open", {}},
        {"type name   ", {.addApply = true, .name = "  "}},
        {"type path /bin/s", {.addApply = true, .name = "  ", .path = "/bin/s"}},
        {"press Add", {.rows = "A|B|C|  "}},
    }, {kInitial[0], kInitial[1], kInitial[2], {"  ", "/bin/s", 0}}},
    {"Add with a field empty refuses; only a change of the name enables Add again", {
        {"open", {}},
        {"type name N", {.addApply = true, .name = "N"}},
        {"select 0", {.addApply = true, .editRemove = true, .name = "N", .selected = 0}},
        {"press Add", {.editRemove = true, .name = "N", .selected = 0}, kInvalid},
        {"type path /bin/n", {.editRemove = true, .name = "N", .path = "/bin/n", .selected = 0}},
        {"type name N2",
            {.addApply = true, .editRemove = true, .name = "N2", .path = "/bin/n", .selected = 0}},
    }, kInitial},
    {"Edit loads the selected entry and switches to apply mode", {
        {"open", {}},
        {"select 1", {.editRemove = true, .selected = 1}},
        {"press Edit",
            {.addApply = true, .mode = "Apply", .editRemove = true, .name = "B", .path = "/bin/b",
             .style = 1, .selected = 1}},
        {"type path /bin/b2",
            {.addApply = true, .mode = "Apply", .editRemove = true, .name = "B", .path = "/bin/b2",
             .style = 1, .selected = 1}},
        {"pick 0",
            {.addApply = true, .mode = "Apply", .editRemove = true, .name = "B", .path = "/bin/b2",
             .selected = 1}},
        {"press Apply", {.addApply = true}},
    }, {kInitial[0], {"B", "/bin/b2", 0}, kInitial[2]}},
    {"Apply overwrites the row selected last, not the one Edit loaded", {
        {"open", {}},
        {"select 0", {.editRemove = true, .selected = 0}},
        {"press Edit",
            {.addApply = true, .mode = "Apply", .editRemove = true, .name = "A", .path = "/bin/a",
             .selected = 0}},
        {"select 2",
            {.addApply = true, .mode = "Apply", .editRemove = true, .name = "A", .path = "/bin/a",
             .selected = 2}},
        {"type name Z",
            {.addApply = true, .mode = "Apply", .editRemove = true, .name = "Z", .path = "/bin/a",
             .selected = 2}},
        {"press Apply", {.addApply = true, .rows = "A|B|Z"}},
        {"press Add", {.rows = "A|B|Z"}, kInvalid},
    }, {kInitial[0], kInitial[1], {"Z", "/bin/a", 0}}},
    {"Edit, Remove confirmed, Apply changes no entry and returns to add mode", {
        {"open", {}},
        {"select 1", {.editRemove = true, .selected = 1}},
        {"press Edit",
            {.addApply = true, .mode = "Apply", .editRemove = true, .name = "B", .path = "/bin/b",
             .style = 1, .selected = 1}},
        {"remove ok",
            {.addApply = true, .mode = "Apply", .name = "B", .path = "/bin/b", .style = 1,
             .rows = "A|C"},
            "Are you sure you want to remove B from the menu?"},
        {"press Apply", {.addApply = true, .rows = "A|C"}},
    }, {kInitial[0], kInitial[2]}},
    {"Remove answered with Cancel changes nothing", {
        {"open", {}},
        {"type name N", {.addApply = true, .name = "N"}},
        {"select 2", {.addApply = true, .editRemove = true, .name = "N", .selected = 2}},
        {"remove cancel",
            {.addApply = true, .editRemove = true, .name = "N", .selected = 2},
            "Are you sure you want to remove C from the menu?"},
    }, kInitial},
    {"Cancel empties the fields and returns to add mode, keeping the selection", {
        {"open", {}},
        {"select 2", {.editRemove = true, .selected = 2}},
        {"press Edit",
            {.addApply = true, .mode = "Apply", .editRemove = true, .name = "C", .path = "/bin/c",
             .style = 2, .selected = 2}},
        {"press Cancel", {.editRemove = true, .selected = 2}},
    }, kInitial},
    {"Browse sets the path; a cancel gives the file chosen last", {
        {"open", {}},
        {"browse /usr/bin/env", {.path = "/usr/bin/env"}},
        {"type path /bin/typed", {.path = "/bin/typed"}},
        {"browse cancel", {.path = "/usr/bin/env"}},
    }, kInitial},
    {"Browse cancelled before any choice empties the path", {
        {"open", {}},
        {"type name N", {.addApply = true, .name = "N"}},
        {"type path /bin/typed", {.addApply = true, .name = "N", .path = "/bin/typed"}},
        {"browse cancel", {.addApply = true, .name = "N"}},
    }, kInitial},
    {"Edit of an entry whose name the field already holds raises no change", {
        {"open", {}},
        {"type name B", {.addApply = true, .name = "B"}},
        {"press Add", {.name = "B"}, kInvalid},
        {"select 1", {.editRemove = true, .name = "B", .selected = 1}},
        {"press Edit",
            {.mode = "Apply", .editRemove = true, .name = "B", .path = "/bin/b", .style = 1,
             .selected = 1}},
    }, kInitial},
    {"an entry given an empty name goes with the next Remove", {
        {"open", {}},
        {"select 1", {.editRemove = true, .selected = 1}},
        {"press Edit",
            {.addApply = true, .mode = "Apply", .editRemove = true, .name = "B", .path = "/bin/b",
             .style = 1, .selected = 1}},
        {"type name ",
            {.addApply = true, .mode = "Apply", .editRemove = true, .path = "/bin/b", .style = 1,
             .selected = 1}},
        {"press Apply", {.addApply = true, .rows = "A||C"}},
        {"select 2", {.addApply = true, .editRemove = true, .selected = 2, .rows = "A||C"}},
        {"remove ok", {.addApply = true, .rows = "A"},
            "Are you sure you want to remove C from the menu?"},
    }, {kInitial[0]}},
    {"removing every entry empties the box; an Add starts the list afresh", {
        {"open", {}},
        {"select 0", {.editRemove = true, .selected = 0}},
        {"remove ok", {.rows = "B|C"}, "Are you sure you want to remove A from the menu?"},
        {"select 0", {.editRemove = true, .selected = 0, .rows = "B|C"}},
        {"remove ok", {.rows = "C"}, "Are you sure you want to remove B from the menu?"},
        {"select 0", {.editRemove = true, .selected = 0, .rows = "C"}},
        {"remove ok", {.rows = ""}, "Are you sure you want to remove C from the menu?"},
        {"type name N", {.addApply = true, .name = "N", .rows = ""}},
        {"type path /bin/n", {.addApply = true, .name = "N", .path = "/bin/n", .rows = ""}},
        {"pick 1", {.addApply = true, .name = "N", .path = "/bin/n", .style = 1, .rows = ""}},
        {"press Add", {.rows = "N"}},
    }, {{"N", "/bin/n", 1}}},
};
// clang-format on

TEST(FrmEditStates, EveryEventLeavesTheStateTheTableGives) {
    for (const Scenario& scenario : kScenarios) {
        // This trace and the one for each step put the scenario and the event into every failure
        // message, since all steps go through the same checks.
        SCOPED_TRACE(scenario.title);
        // A fresh world for each scenario, so that no entry, selection or chosen file carries over
        // from the one before.
        EditorWorld world(kInitial);
        for (const Step& step : scenario.steps) {
            SCOPED_TRACE("after \"" + step.event + "\"");
            // Cleared before the event, so that the boxes found afterwards are those of this step
            // alone.
            world.boxes.Clear();
            Perform(world, step.event);
            // EXPECT lets the later steps and scenarios run after a mismatch. Since steps build on
            // each other, the first failure in a scenario is the one to look at.
            EXPECT_EQ(Observe(world), step.after);
            EXPECT_EQ(world.Button("cmdRemove").Enabled(), step.after.editRemove) << "Remove";
            std::string shown;
            for (const auto& box : world.boxes.Boxes()) shown += box.prompt;
            EXPECT_EQ(shown, step.box);
            // Checked at each step and not only at the end, so a list that goes wrong and is put
            // right later is still caught at the event that caused it.
            ExpectListsAgree(world);
        }
        EXPECT_EQ(world.list.Entries(), scenario.listAfter);
    }
}

}  // namespace
}  // namespace ostrevane
