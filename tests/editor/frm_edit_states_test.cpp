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

struct State {
    bool addApply;           // cmdAdd_Apply enabled
    std::string caption;     // cmdAdd_Apply's caption: the mode
    bool editRemove;         // cmdEdit and cmdRemove enabled
    std::string name, path;  // the entry fields
    int style;               // Combo1's row
    int selected;            // lstPrograms' row, -1 for none
    std::string rows;        // lstPrograms' rows joined with "|"
    bool operator==(const State&) const = default;
};

void PrintTo(const State& s, std::ostream* out) {
    *out << "{addApply " << s.addApply << ", \"" << s.caption << "\", editRemove " << s.editRemove
         << ", name \"" << s.name << "\", path \"" << s.path << "\", style " << s.style
         << ", selected " << s.selected << ", rows \"" << s.rows << "\"}";
}

struct Step {
    std::string event;
    std::string box;  // prompt of the message box the event showed; "" for none
    State after;
};

struct Scenario {
    std::string title;
    std::vector<Step> steps;
    std::vector<Entry> listAfter;  // the program list after the last step
};

const std::vector<Entry> kInitial = {{"A", "/bin/a", 0}, {"B", "/bin/b", 1}, {"C", "/bin/c", 2}};
const std::string kInvalid = "Invalid Entry! Please enter all required information";

std::string Joined(const std::vector<std::string>& rows) {
    std::string joined;
    for (std::size_t i = 0; i < rows.size(); ++i) joined += (i ? "|" : "") + rows[i];
    return joined;
}

State Observe(const EditorWorld& world) {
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
    std::istringstream words(event);
    std::string verb, what;
    words >> verb >> what;
    std::string rest;
    std::getline(words, rest);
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
        const std::string button = what == "Edit"     ? "cmdEdit"
                                   : what == "Cancel" ? "cmdCancel"
                                                      : "cmdAdd_Apply";
        world.Button(button).Press();
    } else if (verb == "remove") {
        world.boxes.ScriptAnswer(what == "ok" ? vbOK : vbCancel);
        world.Button("cmdRemove").Press();
    } else if (verb == "browse") {
        world.Browser().ScriptChoice(what == "cancel" ? std::nullopt
                                                      : std::optional<std::string>(what));
        world.Button("cmdBrowse").Press();
    } else {
        FAIL() << "unknown event " << event;
    }
}

// The box, the file and the tray menu show the same list after every event.
void ExpectListsAgree(const EditorWorld& world) {
    const std::vector<std::string> names = world.Names();
    EXPECT_EQ(world.Programs().Rows(), names) << "program box";
    EXPECT_EQ(world.launchItems, names) << "launch items";
    const std::optional<std::string> file = world.files.Bytes(EditorWorld::kListPath);
    if (world.list.Entries().empty()) {
        EXPECT_FALSE(file.has_value()) << "an empty list leaves no list file";
    } else {
        EXPECT_EQ(file, FormatListFile(world.list.Entries())) << "list file";
    }
}

// clang-format off
const std::vector<Scenario> kScenarios = {
    {"the window opens in add mode, empty, with Add, Edit and Remove disabled", {
        {"open", "", {false, "Add", false, "", "", 0, -1, "A|B|C"}},
    }, kInitial},
    {"a change of the name enables Add; a path alone does not", {
        {"open", "", {false, "Add", false, "", "", 0, -1, "A|B|C"}},
        {"type path /usr/bin/x", "", {false, "Add", false, "", "/usr/bin/x", 0, -1, "A|B|C"}},
        {"type name X", "", {true, "Add", false, "X", "/usr/bin/x", 0, -1, "A|B|C"}},
        {"type name ", "", {true, "Add", false, "", "/usr/bin/x", 0, -1, "A|B|C"}},
    }, kInitial},
    {"Add with both fields filled appends the entry and clears the fields", {
        {"open", "", {false, "Add", false, "", "", 0, -1, "A|B|C"}},
        {"select 1", "", {false, "Add", true, "", "", 0, 1, "A|B|C"}},
        {"type name New", "", {true, "Add", true, "New", "", 0, 1, "A|B|C"}},
        {"type path /usr/bin/new --fast", "", {true, "Add", true, "New", "/usr/bin/new --fast", 0, 1, "A|B|C"}},
        {"pick 2", "", {true, "Add", true, "New", "/usr/bin/new --fast", 2, 1, "A|B|C"}},
        {"press Add", "", {false, "Add", false, "", "", 0, -1, "A|B|C|New"}},
    }, {kInitial[0], kInitial[1], kInitial[2], {"New", "/usr/bin/new --fast", 2}}},
    {"a name of blanks is accepted as it stands", {
        {"open", "", {false, "Add", false, "", "", 0, -1, "A|B|C"}},
        {"type name   ", "", {true, "Add", false, "  ", "", 0, -1, "A|B|C"}},
        {"type path /bin/s", "", {true, "Add", false, "  ", "/bin/s", 0, -1, "A|B|C"}},
        {"press Add", "", {false, "Add", false, "", "", 0, -1, "A|B|C|  "}},
    }, {kInitial[0], kInitial[1], kInitial[2], {"  ", "/bin/s", 0}}},
    {"Add with a field empty refuses; only a change of the name enables Add again", {
        {"open", "", {false, "Add", false, "", "", 0, -1, "A|B|C"}},
        {"type name N", "", {true, "Add", false, "N", "", 0, -1, "A|B|C"}},
        {"select 0", "", {true, "Add", true, "N", "", 0, 0, "A|B|C"}},
        {"press Add", kInvalid, {false, "Add", true, "N", "", 0, 0, "A|B|C"}},
        {"type path /bin/n", "", {false, "Add", true, "N", "/bin/n", 0, 0, "A|B|C"}},
        {"type name N2", "", {true, "Add", true, "N2", "/bin/n", 0, 0, "A|B|C"}},
    }, kInitial},
    {"Edit loads the selected entry and switches to apply mode", {
        {"open", "", {false, "Add", false, "", "", 0, -1, "A|B|C"}},
        {"select 1", "", {false, "Add", true, "", "", 0, 1, "A|B|C"}},
        {"press Edit", "", {true, "Apply", true, "B", "/bin/b", 1, 1, "A|B|C"}},
        {"type path /bin/b2", "", {true, "Apply", true, "B", "/bin/b2", 1, 1, "A|B|C"}},
        {"pick 0", "", {true, "Apply", true, "B", "/bin/b2", 0, 1, "A|B|C"}},
        {"press Apply", "", {true, "Add", false, "", "", 0, -1, "A|B|C"}},
    }, {kInitial[0], {"B", "/bin/b2", 0}, kInitial[2]}},
    {"Apply overwrites the row selected last, not the one Edit loaded", {
        {"open", "", {false, "Add", false, "", "", 0, -1, "A|B|C"}},
        {"select 0", "", {false, "Add", true, "", "", 0, 0, "A|B|C"}},
        {"press Edit", "", {true, "Apply", true, "A", "/bin/a", 0, 0, "A|B|C"}},
        {"select 2", "", {true, "Apply", true, "A", "/bin/a", 0, 2, "A|B|C"}},
        {"type name Z", "", {true, "Apply", true, "Z", "/bin/a", 0, 2, "A|B|C"}},
        {"press Apply", "", {true, "Add", false, "", "", 0, -1, "A|B|Z"}},
        {"press Add", kInvalid, {false, "Add", false, "", "", 0, -1, "A|B|Z"}},
    }, {kInitial[0], kInitial[1], {"Z", "/bin/a", 0}}},
    {"Edit, Remove confirmed, Apply changes no entry and returns to add mode", {
        {"open", "", {false, "Add", false, "", "", 0, -1, "A|B|C"}},
        {"select 1", "", {false, "Add", true, "", "", 0, 1, "A|B|C"}},
        {"press Edit", "", {true, "Apply", true, "B", "/bin/b", 1, 1, "A|B|C"}},
        {"remove ok", "Are you sure you want to remove B from the menu?",
            {true, "Apply", false, "B", "/bin/b", 1, -1, "A|C"}},
        {"press Apply", "", {true, "Add", false, "", "", 0, -1, "A|C"}},
    }, {kInitial[0], kInitial[2]}},
    {"Remove answered with Cancel changes nothing", {
        {"open", "", {false, "Add", false, "", "", 0, -1, "A|B|C"}},
        {"type name N", "", {true, "Add", false, "N", "", 0, -1, "A|B|C"}},
        {"select 2", "", {true, "Add", true, "N", "", 0, 2, "A|B|C"}},
        {"remove cancel", "Are you sure you want to remove C from the menu?",
            {true, "Add", true, "N", "", 0, 2, "A|B|C"}},
    }, kInitial},
    {"Cancel empties the fields and returns to add mode, keeping the selection", {
        {"open", "", {false, "Add", false, "", "", 0, -1, "A|B|C"}},
        {"select 2", "", {false, "Add", true, "", "", 0, 2, "A|B|C"}},
        {"press Edit", "", {true, "Apply", true, "C", "/bin/c", 2, 2, "A|B|C"}},
        {"press Cancel", "", {false, "Add", true, "", "", 0, 2, "A|B|C"}},
    }, kInitial},
    {"Browse sets the path; a cancel gives the file chosen last", {
        {"open", "", {false, "Add", false, "", "", 0, -1, "A|B|C"}},
        {"browse /usr/bin/env", "", {false, "Add", false, "", "/usr/bin/env", 0, -1, "A|B|C"}},
        {"type path /bin/typed", "", {false, "Add", false, "", "/bin/typed", 0, -1, "A|B|C"}},
        {"browse cancel", "", {false, "Add", false, "", "/usr/bin/env", 0, -1, "A|B|C"}},
    }, kInitial},
    {"Browse cancelled before any choice empties the path", {
        {"open", "", {false, "Add", false, "", "", 0, -1, "A|B|C"}},
        {"type name N", "", {true, "Add", false, "N", "", 0, -1, "A|B|C"}},
        {"type path /bin/typed", "", {true, "Add", false, "N", "/bin/typed", 0, -1, "A|B|C"}},
        {"browse cancel", "", {true, "Add", false, "N", "", 0, -1, "A|B|C"}},
    }, kInitial},
    {"Edit of an entry whose name the field already holds raises no change", {
        {"open", "", {false, "Add", false, "", "", 0, -1, "A|B|C"}},
        {"type name B", "", {true, "Add", false, "B", "", 0, -1, "A|B|C"}},
        {"press Add", kInvalid, {false, "Add", false, "B", "", 0, -1, "A|B|C"}},
        {"select 1", "", {false, "Add", true, "B", "", 0, 1, "A|B|C"}},
        {"press Edit", "", {false, "Apply", true, "B", "/bin/b", 1, 1, "A|B|C"}},
    }, kInitial},
    {"an entry given an empty name goes with the next Remove", {
        {"open", "", {false, "Add", false, "", "", 0, -1, "A|B|C"}},
        {"select 1", "", {false, "Add", true, "", "", 0, 1, "A|B|C"}},
        {"press Edit", "", {true, "Apply", true, "B", "/bin/b", 1, 1, "A|B|C"}},
        {"type name ", "", {true, "Apply", true, "", "/bin/b", 1, 1, "A|B|C"}},
        {"press Apply", "", {true, "Add", false, "", "", 0, -1, "A||C"}},
        {"select 2", "", {true, "Add", true, "", "", 0, 2, "A||C"}},
        {"remove ok", "Are you sure you want to remove C from the menu?",
            {true, "Add", false, "", "", 0, -1, "A"}},
    }, {kInitial[0]}},
    {"removing every entry empties the box; an Add starts the list afresh", {
        {"open", "", {false, "Add", false, "", "", 0, -1, "A|B|C"}},
        {"select 0", "", {false, "Add", true, "", "", 0, 0, "A|B|C"}},
        {"remove ok", "Are you sure you want to remove A from the menu?",
            {false, "Add", false, "", "", 0, -1, "B|C"}},
        {"select 0", "", {false, "Add", true, "", "", 0, 0, "B|C"}},
        {"remove ok", "Are you sure you want to remove B from the menu?",
            {false, "Add", false, "", "", 0, -1, "C"}},
        {"select 0", "", {false, "Add", true, "", "", 0, 0, "C"}},
        {"remove ok", "Are you sure you want to remove C from the menu?",
            {false, "Add", false, "", "", 0, -1, ""}},
        {"type name N", "", {true, "Add", false, "N", "", 0, -1, ""}},
        {"type path /bin/n", "", {true, "Add", false, "N", "/bin/n", 0, -1, ""}},
        {"pick 1", "", {true, "Add", false, "N", "/bin/n", 1, -1, ""}},
        {"press Add", "", {false, "Add", false, "", "", 0, -1, "N"}},
    }, {{"N", "/bin/n", 1}}},
};
// clang-format on

TEST(FrmEditStates, EveryEventLeavesTheStateTheTableGives) {
    for (const Scenario& scenario : kScenarios) {
        SCOPED_TRACE(scenario.title);
        EditorWorld world(kInitial);
        for (const Step& step : scenario.steps) {
            SCOPED_TRACE("after \"" + step.event + "\"");
            world.boxes.Clear();
            Perform(world, step.event);
            EXPECT_EQ(Observe(world), step.after);
            EXPECT_EQ(world.Button("cmdRemove").Enabled(), step.after.editRemove) << "Remove";
            std::string shown;
            for (const auto& box : world.boxes.Boxes()) shown += box.prompt;
            EXPECT_EQ(shown, step.box);
            ExpectListsAgree(world);
        }
        EXPECT_EQ(world.list.Entries(), scenario.listAfter);
    }
}

}  // namespace
}  // namespace ostrevane
