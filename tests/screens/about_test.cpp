/*
 * Runs the About box on in-memory services and checks its content, its layout and the way it finds
 * and starts the system information tool. The form creates its window through the forms runtime,
 * and tests act on an open box through the runtime's WhileModal hook, which is called during
 * ShowModal. GetKeyValue is tested alone first; StartSysInfo is then tested over the registry, the
 * file lookup, the shell and the message boxes together. The tables with registry cases build new
 * services for each row, so nothing stored or counted for one row reaches the next.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/memory/memory_file_lookup.h"
#include "platform/memory/memory_forms.h"
#include "platform/memory/memory_message_boxes.h"
#include "platform/memory/memory_registry.h"
#include "platform/memory/memory_shell.h"
#include "runtime/app.h"
#include "runtime/runtime_error.h"
#include "screens/format_text.h"
#include "screens/frm_about.h"

namespace ostrevane {
namespace {

const char* const kUnavailable = "System Information Is Unavailable At This Time";

std::string Text(const char* text) { return std::string(text); }
// Takes the bytes one by one with their count, so zero bytes inside a number survive.
std::string Bytes(std::initializer_list<unsigned char> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

class AboutTest : public testing::Test {
protected:
    // Looked up again on each call: unloading removes the form from the runtime, and the next
    // opening creates another.
    MemoryForm& Box() { return runtime.Get("frmAbout"); }
    std::string Caption(const std::string& label) {
        return Box().Get<MemoryLabel>(label).Caption();
    }

    MemoryFormsRuntime runtime;
    MemoryMessageBoxes boxes;
    MemoryRegistry registry;
    MemoryFileLookup files;
    MemoryShell shell;
    // Declared last, so it is destroyed first, while the runtime and the services it was given
    // still exist.
    frmAbout about{AboutServices{runtime, boxes, registry, files, shell}, BuiltInAppInfo()};
};

bool SameRect(const TwipsRect& a, const TwipsRect& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

TEST_F(AboutTest, OpensModallyFilledFromTheApplicationObject) {
    // Starts empty, so the check below also fails if the hook was not called at all.
    std::optional<bool> modal;
    runtime.WhileModal = [&](MemoryForm& form) { modal = form.IsModal(); };
    // The hook closes nothing, so the box is still loaded when ShowModal returns and its captions
    // can be read.
    about.ShowModal();

    ASSERT_EQ(modal, true);
    EXPECT_EQ(Box().Caption(), "About Ostrevane");
    EXPECT_EQ(Caption("lblTitle"), "Ostrevane");
    EXPECT_EQ(Caption("lblVersion"), "Version " OSTREVANE_VERSION);
    EXPECT_EQ(Caption("lblDescription"), AboutDescription());
    EXPECT_EQ(Box().Get<MemoryButton>("cmdSysInfo").Caption(), "&System Info...");
    EXPECT_EQ(Box().Get<MemoryButton>("cmdOK").Caption(), "OK");
}

// The box as it was laid out: window, controls, fonts and the etched separator.
TEST_F(AboutTest, IsLaidOutAsDesigned) {
    about.Load();
    const FormSpec& window = Box().Design();
    EXPECT_EQ(window.clientWidth, 5730);
    EXPECT_EQ(window.clientHeight, 4275);
    EXPECT_TRUE(window.titleBar);
    EXPECT_FALSE(window.showInTaskbar);
    EXPECT_TRUE(window.programIcon);
    EXPECT_FALSE(window.position.has_value());  // centred

    const struct {
        const char* name;
        TwipsRect rect;
        FontSpec font;
        bool wordWrap;
        // Empty when the design sets no colour, as for lblVersion. That differs from black, which
        // is an explicit 0.
        std::optional<std::uint32_t> color;
    } labels[] = {
        {"lblTitle", {1050, 195, 3285, 480}, {"MS Sans Serif", 18.0f, true}, false, 0x000000},
        {"lblVersion", {4440, 360, 1125, 225}, {"MS Sans Serif", 8.25f, false}, false, {}},
        {"lblDescription", {210, 840, 4965, 2730}, {"MS Sans Serif", 8.25f, false}, true, 0x000000},
    };
    for (const auto& l : labels) {
        SCOPED_TRACE(l.name);
        const LabelSpec& design = Box().Get<MemoryLabel>(l.name).Design();
        EXPECT_TRUE(SameRect(design.rect, l.rect));
        EXPECT_EQ(design.font.name, l.font.name);
        EXPECT_EQ(design.font.size, l.font.size);
        EXPECT_EQ(design.font.bold, l.font.bold);
        EXPECT_EQ(design.wordWrap, l.wordWrap);
        EXPECT_FALSE(design.autoSize);
        EXPECT_EQ(design.foreColor, l.color);
    }

    const struct {
        const char* name;
        TwipsRect rect;
        const char* caption;
        int tab;
        bool isDefault, isCancel;
    } buttons[] = {
        {"cmdSysInfo", {2880, 3840, 1245, 345}, "&System Info...", 1, false, false},
        {"cmdOK", {4245, 3840, 1260, 345}, "OK", 0, true, true},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        const ButtonSpec& design = Box().Get<MemoryButton>(b.name).Design();
        EXPECT_TRUE(SameRect(design.rect, b.rect));
        EXPECT_EQ(design.caption, b.caption);
        EXPECT_EQ(design.tabIndex, b.tab);
        EXPECT_EQ(design.isDefault, b.isDefault);
        EXPECT_EQ(design.isCancel, b.isCancel);
    }
    // Nothing has moved the focus since Load, and it rests on the button with tab index 0.
    EXPECT_EQ(Box().FocusedControl(), "cmdOK");

    // An assertion that ends the test, because the lines below index the first image.
    ASSERT_EQ(Box().Images().size(), 1u);
    EXPECT_EQ(Box().Images()[0].name, "picIcon");
    EXPECT_TRUE(SameRect(Box().Images()[0].rect, {240, 120, 540, 540}));
    EXPECT_FALSE(Box().Images()[0].stretch);  // the box sizes itself to the icon
    EXPECT_EQ(Box().Images()[0].accessibleName, "Ostrevane icon");

    // The etched separator: grey one pixel wide, white two pixels wide below it.
    const struct {
        // The ends are in twips, 15 to a pixel at 96 dots per inch, so 3660 - 3645 puts the second
        // line one pixel lower. The width is counted in pixels.
        int x1, y1, x2, y2;
        std::uint32_t color;
        int width;
    } lines[] = {{90, 3645, 5654, 3645, 0x808080, 1}, {105, 3660, 5654, 3660, 0xFFFFFF, 2}};
    // The count, together with a match for each of the two different lines, pins the set without
    // fixing the order in which the lines are stored.
    ASSERT_EQ(Box().Lines().size(), 2u);
    for (const auto& expected : lines) {
        bool found = false;
        for (const LineSpec& line : Box().Lines()) {
            found = found || (line.x1 == expected.x1 && line.y1 == expected.y1 &&
                              line.x2 == expected.x2 && line.y2 == expected.y2 &&
                              line.color == expected.color && line.widthPixels == expected.width);
        }
        EXPECT_TRUE(found) << "no line from " << expected.x1 << "," << expected.y1;
    }
}

// The fixed pieces in their places: the opening paragraph, a contact paragraph of four lines,
// the report line and the thanks, with no line break after the last.
TEST(AboutDescriptionText, KeepsItsPiecesInOrder) {
    const std::string text = AboutDescription();
    const std::string opening =
        "This Application will allow the user to place a customized shortcut menu on the system "
        "tray. This program ";
    EXPECT_EQ(text.substr(0, opening.size()), opening);

    std::vector<std::string> paragraphs;
    // Splits the text at blank lines, stepping over the four characters of each separator. In the
    // last round end is npos, and substr cuts the oversized count down to what is left, so the
    // final paragraph is kept too.
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find("\r\n\r\n", start);
        paragraphs.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 4;
    }
    ASSERT_EQ(paragraphs.size(), 3u);
    EXPECT_EQ(paragraphs[0].find("\r\n"), std::string::npos);
    EXPECT_EQ(std::count(paragraphs[1].begin(), paragraphs[1].end(), '\n'), 3);
    const std::string thanks = "\r\nAnd thanks for using Ostrel!";
    // Checked first because the subtraction below is unsigned: for a shorter paragraph it would
    // wrap to a huge position and substr would throw.
    ASSERT_GT(paragraphs[2].size(), thanks.size());
    EXPECT_EQ(paragraphs[2].substr(paragraphs[2].size() - thanks.size()), thanks);
    // The single line feed is the one that begins thanks, so the report text before it is one line
    // and no break follows.
    EXPECT_EQ(std::count(paragraphs[2].begin(), paragraphs[2].end(), '\n'), 1);
    EXPECT_EQ(text.find_first_of("\r\n"), text.find("\r\n"));  // never a lone CR or LF
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'),
              std::count(text.begin(), text.end(), '\n'));
}

TEST_F(AboutTest, OkAndTheCloseBoxUnloadTheBoxWhileSystemInfoLeavesItOpen) {
    const struct {
        const char* action;
        std::function<void(MemoryForm&)> act;
        bool staysOpen;
    } cases[] = {
        {"OK", [](MemoryForm& f) { f.Get<MemoryButton>("cmdOK").Press(); }, false},
        {"close box", [](MemoryForm& f) { f.PressCloseBox(); }, false},
        {"System Info", [](MemoryForm& f) { f.Get<MemoryButton>("cmdSysInfo").Press(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // The action runs inside the modal call, so the state checked after ShowModal is what the
        // action left behind.
        runtime.WhileModal = c.act;
        about.ShowModal();
        EXPECT_EQ(runtime.Find("frmAbout") != nullptr, c.staysOpen);
        EXPECT_EQ(about.IsLoaded(), c.staysOpen);
        // System Info leaves the box loaded, and the next row must begin without one. For the
        // other two actions this is a call on a box already unloaded, which has to be harmless.
        about.Unload();
    }
}

TEST_F(AboutTest, EveryOpeningLoadsTheBoxAnew) {
    runtime.WhileModal = [](MemoryForm& f) {
        f.SetCaption("changed");
        f.Get<MemoryButton>("cmdOK").Press();
    };
    about.ShowModal();
    // Without this the second opening would change the caption and close the box again, leaving
    // nothing to read.
    runtime.WhileModal = nullptr;
    about.ShowModal();
    EXPECT_EQ(Box().Caption(), "About Ostrevane");
}

// A text is converted as a whole or left as it was: the bare prefix, a letter beyond F and nine
// digits all come back unchanged. The value &h010203 is 1 * 65536 + 2 * 256 + 3 = 66051. Eight
// digits fill a signed 32-bit number, so &hFFFFFFFF reads as -1.
TEST(FormatText, HexadecimalTextBecomesItsDecimalValue) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"&h010203", "66051"},        {"&H0A", "10"},
        {"&hFFFFFFFF", "-1"},         {"&h", "&h"},
        {"&h12G", "&h12G"},           {"&h123456789", "&h123456789"},
        {"/usr/bin/x", "/usr/bin/x"}, {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Format(c.in), c.out) << c.in;
}

struct KeyValueCase {
    const char* what;
    std::optional<std::pair<std::int32_t, std::string>> stored;  // type and bytes of "PATH"
    // What the caller's variable holds before the call. It matters because a number is joined to
    // this text and expandable text leaves it in place, while a failure empties it.
    std::string keyValBefore;
    // In these rows -1 reports success and 0 failure.
    std::int16_t result;
    std::string keyValAfter;
};

TEST_F(AboutTest, GetKeyValueReadsTextAndNumbersAndFailsWithAnEmptyValue) {
    // The longest text that can still be read; with one byte more the call returns 0 and empties
    // the value.
    const std::string longest(1024, 'p');
    // Numbers are stored lowest byte first, so {3, 2, 1, 0} is 0x010203, or 66051, and a last byte
    // of 0x80 sets the sign bit. When "1" is already held it ends up in front of the digits:
    // 0x1010203 is 16843267.
    const KeyValueCase cases[] = {
        {"text with its NUL", {{REG_SZ, Text("/opt/info\0")}}, "", -1, "/opt/info"},
        {"text without NUL", {{REG_SZ, "/opt/info"}}, "", -1, "/opt/info"},
        {"text filling the buffer", {{REG_SZ, longest}}, "", -1, longest},
        {"text over 1024 bytes", {{REG_SZ, longest + "q"}}, "old", 0, ""},
        {"number 66051", {{REG_DWORD, Bytes({3, 2, 1, 0})}}, "", -1, "66051"},
        {"number with top byte", {{REG_DWORD, Bytes({0, 0, 0, 0x80})}}, "", -1, "-2147483648"},
        {"number joins the text held", {{REG_DWORD, Bytes({3, 2, 1, 0})}}, "1", -1, "16843267"},
        {"expandable text keeps the text held",
         {{REG_EXPAND_SZ, Text("/x\0")}},
         "kept",
         -1,
         "kept"},
        {"value missing in the key", std::nullopt, "old", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new registry for each row, so the handle count and the list of access masks below
        // cover a single call.
        MemoryRegistry own;
        // The key exists in every row, even the one without a value, so that row fails at reading
        // the value and not at opening the key.
        own.AddKey(HKEY_LOCAL_MACHINE, kSysInfoKey);
        if (c.stored)
            own.SetValue(HKEY_LOCAL_MACHINE, kSysInfoKey, kSysInfoValue, c.stored->first,
                         c.stored->second);
        frmAbout box(AboutServices{runtime, boxes, own, files, shell}, BuiltInAppInfo());

        HKEY root = HKEY_LOCAL_MACHINE;
        std::string key = kSysInfoKey, value = kSysInfoValue, keyVal = c.keyValBefore;
        // keyVal is both input and output: the call reads the text it holds and leaves the result
        // there.
        EXPECT_EQ(box.GetKeyValue(root, key, value, keyVal), c.result);
        EXPECT_EQ(keyVal, c.keyValAfter);
        // Holds for the failing rows too: a value that is missing or too long must not leave the
        // key open.
        EXPECT_EQ(own.OpenHandles(), 0);
        // One entry in the list means that the key was opened once.
        EXPECT_EQ(own.AccessMasks(), std::vector<std::int32_t>{0x2003F});
    }
}

TEST_F(AboutTest, GetKeyValueOfAMissingKeyClosesTheNullHandle) {
    HKEY root = HKEY_LOCAL_MACHINE;
    std::string key = kSysInfoKey, value = kSysInfoValue, keyVal = "old";
    // No key has been added to this registry, so the open fails. The handle is then still 0, and
    // that 0 is passed on to be closed.
    EXPECT_EQ(about.GetKeyValue(root, key, value, keyVal), 0);
    EXPECT_EQ(keyVal, "");
    EXPECT_EQ(registry.ClosedHandles(), std::vector<HKEY>{0});
}

// A value of zero bytes is a third outcome beside the results -1 and 0: the call ends in an error,
// which StartSysInfo has to deal with.
TEST_F(AboutTest, GetKeyValueOfAnEmptyValueRaisesInvalidArgument) {
    registry.SetValue(HKEY_LOCAL_MACHINE, kSysInfoKey, kSysInfoValue, REG_SZ, "");
    HKEY root = HKEY_LOCAL_MACHINE;
    std::string key = kSysInfoKey, value = kSysInfoValue, keyVal;
    try {
        about.GetKeyValue(root, key, value, keyVal);
        FAIL() << "no error raised";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.Number(), kInvalidProcedureCall);
    }
}

struct SysInfoCase {
    const char* what;
    std::optional<std::pair<std::int32_t, std::string>> pathValue;      // try 1
    std::optional<std::pair<std::int32_t, std::string>> locationValue;  // try 2
    // Files the lookup reports as present. They matter for the path built from the folder in try
    // 2; the program named by try 1 starts without being listed.
    std::vector<std::string> existingFiles;
    std::vector<std::string> programs;   // command lines that start
    std::optional<std::string> started;  // else the message
};

TEST_F(AboutTest, StartSysInfoTriesThePathThenTheFolderElseSaysItIsUnavailable) {
    const std::string tool = "/usr/bin/infotool";
    // The path StartSysInfo has to put together from the folder, a backslash and the program's
    // name. The file lookup and the shell are both given this exact text.
    const std::string folderTool = std::string("C:\\Tools\\") + kSysInfoProgram;
    const auto sz = [](std::string text) { return std::make_pair(REG_SZ, std::move(text)); };
    // Try 2 is reached when the value of try 1 is missing. A value that names a program which does
    // not start ends in the message, and so does one of size 0, because GetKeyValue raises an
    // error before try 2. Expandable text counts as read but leaves the path empty, and the shell
    // has no program of that name.
    const SysInfoCase cases[] = {
        {"try 1 names a program",
         sz(tool),
         sz("C:\\Tools"),
         {folderTool},
         {tool, folderTool},
         tool},
        {"try 1 with its NUL", sz(tool + '\0'), std::nullopt, {}, {tool}, tool},
        {"try 1 names a missing file: no fall-back",
         sz("/gone/tool"),
         sz("C:\\Tools"),
         {folderTool},
         {folderTool},
         std::nullopt},
        {"try 1 empty", sz(""), std::nullopt, {}, {tool}, std::nullopt},
        {"try 1 expandable text starts the empty path",
         std::make_pair(REG_EXPAND_SZ, tool),
         std::nullopt,
         {},
         {tool},
         std::nullopt},
        {"only try 2, folder with the tool",
         std::nullopt,
         sz("C:\\Tools"),
         {folderTool},
         {folderTool},
         folderTool},
        {"only try 2, folder without the tool",
         std::nullopt,
         sz("C:\\Tools"),
         {},
         {folderTool},
         std::nullopt},
        {"both missing", std::nullopt, std::nullopt, {}, {tool}, std::nullopt},
        {"try 1 of size 0 skips try 2",
         std::make_pair(REG_SZ, std::string()),
         sz("C:\\Tools"),
         {folderTool},
         {folderTool},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryRegistry ownRegistry;
        MemoryFileLookup ownFiles;
        MemoryShell ownShell;
        MemoryMessageBoxes ownBoxes;
        if (c.pathValue)
            ownRegistry.SetValue(HKEY_LOCAL_MACHINE, kSysInfoKey, kSysInfoValue, c.pathValue->first,
                                 c.pathValue->second);
        if (c.locationValue)
            ownRegistry.SetValue(HKEY_LOCAL_MACHINE, kSysInfoLocationKey, kSysInfoLocationValue,
                                 c.locationValue->first, c.locationValue->second);
        for (const auto& file : c.existingFiles) ownFiles.AddFile(file);
        for (const auto& program : c.programs) ownShell.AddProgram(program);
        frmAbout box(AboutServices{runtime, ownBoxes, ownRegistry, ownFiles, ownShell},
                     BuiltInAppInfo());

        box.StartSysInfo();

        // Each row ends in one of two ways, a program started without a message or one message
        // with nothing started. Both sides are checked, so a row that does both fails.
        if (c.started) {
            EXPECT_EQ(ownShell.StartedPrograms(),
                      (std::vector<MemoryShell::Started>{{*c.started, vbNormalFocus}}));
            EXPECT_TRUE(ownBoxes.Boxes().empty());
        } else {
            EXPECT_TRUE(ownShell.StartedPrograms().empty());
            ASSERT_EQ(ownBoxes.Boxes().size(), 1u);
            EXPECT_EQ(ownBoxes.Boxes()[0].prompt, kUnavailable);
            EXPECT_EQ(ownBoxes.Boxes()[0].buttons, 0);
            // No title was passed with the message, which is different from passing an empty one.
            EXPECT_EQ(ownBoxes.Boxes()[0].title, std::nullopt);
        }
    }
}

TEST_F(AboutTest, SystemInfoCanBePressedAgain) {
    shell.AddProgram("/usr/bin/infotool");
    // One opening, three presses: the first finds no value and shows the message, then the value
    // is stored while the box is open, and the next two each start the tool. That gives one
    // message and two starts, and shows that the registry is read again at each press.
    runtime.WhileModal = [this](MemoryForm& f) {
        auto& sysInfo = f.Get<MemoryButton>("cmdSysInfo");
        sysInfo.Press();  // nothing registered yet
        registry.SetValue(HKEY_LOCAL_MACHINE, kSysInfoKey, kSysInfoValue, REG_SZ,
                          "/usr/bin/infotool");
        sysInfo.Press();
        sysInfo.Press();
    };
    about.ShowModal();
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(shell.StartedPrograms().size(), 2u);
    // Caption needs a loaded form, so this also shows that the box outlived all three presses.
    EXPECT_EQ(Caption("lblTitle"), "Ostrevane");
}

}  // namespace
}  // namespace ostrevane
