/*
 * Tests the text form of the program list on strings alone, without a file system. FormatListFile
 * turns entries into records and ParseListFile turns bytes back into entries, so the first tests
 * run both and expect to end where they began, with fixed cases and then with random ones. The
 * others feed the parser text that the formatter would not write, and check which lines it
 * accepts, which it reports as unreadable and which it reports as past the limit. The last two
 * cover the size limit and the wording of line ranges.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "list/list_file.h"

namespace ostrevane {
namespace {

using namespace std::string_literals;

TEST(ListFile, WritesRecordsByteForByteAndReadsThemBack) {
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        std::string bytes;
    };
    // The expected bytes are spelled out so that an error made alike in writing and reading cannot
    // hide. Style 2 is the digit character, byte 32 hex, and -1 is a minus sign and a digit, not a
    // binary number.
    const std::vector<Case> cases = {
        {"sample entry: the 23 bytes",
         {{"SampleProg", "path", 0}},
         "\"SampleProg\",\"path\",0\r\n"},
        {"comma and blanks stay inside the quotes",
         {{"Mail, work", "  /usr/bin/mail -x, y  ", 1}},
         "\"Mail, work\",\"  /usr/bin/mail -x, y  \",1\r\n"},
        {"empty name", {{"", "p", 0}}, "\"\",\"p\",0\r\n"},
        {"empty path", {{"n", "", 0}}, "\"n\",\"\",0\r\n"},
        {"style 2 is the one byte 32", {{"a", "b", 2}}, "\"a\",\"b\",\x32\r\n"},
        {"style -1 is 2D 31", {{"a", "b", -1}}, "\"a\",\"b\",\x2D\x31\r\n"},
        {"16-bit extremes",
         {{"a", "b", -32768}, {"c", "d", 32767}},
         "\"a\",\"b\",-32768\r\n\"c\",\"d\",32767\r\n"},
        {"UTF-8 bytes as given",
         {{"\xC3\xA9t\xC3\xA9", "caf\xC3\xA9", 0}},
         "\"\xC3\xA9t\xC3\xA9\",\"caf\xC3\xA9\",0\r\n"},
        {"three records and nothing else",
         {{"A", "a", 0}, {"B", "b", 1}, {"C", "c", 2}},
         "\"A\",\"a\",0\r\n\"B\",\"b\",1\r\n\"C\",\"c\",2\r\n"},
        {"no entries, zero bytes", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FormatListFile(c.entries), c.bytes);
        const ParsedListFile parsed = ParseListFile(c.bytes);
        EXPECT_EQ(parsed.entries.ToEntries(), c.entries);
        EXPECT_TRUE(parsed.Complete());
    }
    // The quoted name takes 12 bytes, the quoted path 6, the two commas 2, the style 1 and the
    // line end 2, which makes 23.
    EXPECT_EQ(FormatListFile({{"SampleProg", "path", 0}}).size(), 23u);
}

// Any bytes but the quote, CR, LF and NUL may stand in a name or a path. Some texts are long
// enough for a record to span the reader's 64-byte blocks.
std::string RandomText(std::mt19937& random) {
    // Holds the separators and blanks that quoting must protect, control characters, and bytes
    // above 7F. These are picked one by one, so many texts are not valid UTF-8; the format has to
    // carry bytes, not characters.
    static const std::string kAlphabet = "aZ09 ,\t-_/\\.&'\x01\x7F\xC3\xA9\xFF"s;
    // About one text in four may be up to 150 bytes long, the others up to 12.
    std::uniform_int_distribution<int> length(0, random() % 4 == 0 ? 150 : 12);
    // Both bounds are included, hence the minus one.
    std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
    std::string text(static_cast<std::size_t>(length(random)), ' ');
    for (char& c : text) c = kAlphabet[pick(random)];
    return text;
}

TEST(ListFile, EveryGeneratedListSurvivesTheFileUnchanged) {
    // A constant seed repeats the same lists on every run with one standard library, so a round
    // number in a failure message can be reproduced. The distributions may give other values with
    // another library.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> count(0, 40);
    std::uniform_int_distribution<int> style(-32768, 32767);
    for (int round = 0; round < 500; ++round) {
        std::vector<Entry> entries(static_cast<std::size_t>(count(random)));
        for (Entry& entry : entries) {
            // A braced list is evaluated from left to right, so name, path and style draw from the
            // generator in a settled order.
            entry = {RandomText(random), RandomText(random),
                     static_cast<std::int16_t>(style(random))};
        }
        const std::string bytes = FormatListFile(entries);
        const ParsedListFile parsed = ParseListFile(bytes);
        ASSERT_TRUE(parsed.Complete()) << "round " << round;
        ASSERT_EQ(parsed.entries.ToEntries(), entries) << "round " << round;
    }
}

TEST(ListFile, ReadsHandEditedFilesAndNamesTheLinesItLeavesOut) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Entry> entries;
        // Ranges count from 1 and include both ends, and neighbouring bad lines join into one
        // range.
        std::vector<LineRange> unparsed;
    };
    const std::vector<Case> cases = {
        {"LF line ends", "\"a\",\"b\",1\n\"c\",\"d\",2\n", {{"a", "b", 1}, {"c", "d", 2}}, {}},
        {"CR line ends", "\"a\",\"b\",1\r\"c\",\"d\",2\r", {{"a", "b", 1}, {"c", "d", 2}}, {}},
        {"last record without a line end",
         "\"a\",\"b\",1\r\n\"c\",\"d\",2",
         {{"a", "b", 1}, {"c", "d", 2}},
         {}},
        {"blank lines, also of blanks and tabs",
         "\r\n\"a\",\"b\",1\n\n \t\r\n\"c\",\"d\",2\r\n\r\n",
         {{"a", "b", 1}, {"c", "d", 2}},
         {}},
        {"blanks around fields, kept inside quotes",
         "  \" a \" ,\t\"b\"\t,  -3  ",
         {{" a ", "b", -3}},
         {}},
        {"unquoted fields lose their outer blanks",
         "Mail , /usr/bin/mail -x ,2",
         {{"Mail", "/usr/bin/mail -x", 2}},
         {}},
        {"empty unquoted fields", ",,0", {{"", "", 0}}, {}},
        {"a byte-order mark before the first record",
         "\xEF\xBB\xBF\"a\",\"b\",0\r\n",
         {{"a", "b", 0}},
         {}},
        {"leading zeros", "\"a\",\"b\",007", {{"a", "b", 7}}, {}},
        {"a blank before or after the style",
         "\"a\",\"b\", 1\n\"c\",\"d\",2 \n",
         {{"a", "b", 1}, {"c", "d", 2}},
         {}},
        {"a style with more after it, or quoted",
         "\"a\",\"b\",1x\n\"a\",\"b\",\"1\"",
         {},
         {{1, 2}}},
        {"two fields", "\"a\",\"b\"\r\n\"c\",\"d\",0\r\n", {{"c", "d", 0}}, {{1, 1}}},
        {"four fields", "\"a\",\"b\",1,2", {}, {{1, 1}}},
        {"style not a number",
         "\"a\",\"b\",x\r\n\"a\",\"b\",1.5\r\n\"a\",\"b\",\r\n\"a\",\"b\",+1",
         {},
         {{1, 4}}},
        {"style outside 16 bits",
         "\"a\",\"b\",32768\n\"a\",\"b\",-32769\n\"a\",\"b\",99999999999999999999",
         {},
         {{1, 3}}},
        {"quote never closed", "\"a,\"b\",1", {}, {{1, 1}}},
        {"text after a closing quote", "\"a\"x,\"b\",1", {}, {{1, 1}}},
        {"a quote inside an unquoted field", "a\"b,\"c\",1", {}, {{1, 1}}},
        {"a quote inside a name cuts it short", "\"say \"hi\"\",\"p\",0", {}, {{1, 1}}},
        {"a CR inside a quoted name ends its line",
         "\"a\rb\",\"c\",0\r\n\"d\",\"e\",1",
         {{"d", "e", 1}},
         {{1, 2}}},
        // A NUL would cut the text short where it is handed on: "/bin/tr\0ue" starts /bin/tr.
        {"a NUL in a written record's name, path or style",
         "\"a\0\",\"b\",0\r\n\"True\",\"/bin/tr\0ue\",0\r\n\"c\",\"d\",1\0\r\n\"e\",\"f\",2\r\n"s,
         {{"e", "f", 2}},
         {{1, 3}}},
        {"a NUL past the first 64 bytes of a record, after a good one",
         "\"a\",\"b\",0\r\n\"n\",\""s + std::string(70, 'p') + '\0' + "\",0\r\n",
         {{"a", "b", 0}},
         {{2, 2}}},
        {"a NUL in a hand-edited line, or alone on one",
         "n, /bin/tr\0ue ,0\n\0\n \"a\" ,\"b\",0"s,
         {{"a", "b", 0}},
         {{1, 2}}},
        {"good and bad lines mixed, numbered by any line end",
         "\"a\",\"b\",0\r\nbad\n\r\"c\",\"d\",1\rworse\r\nworst",
         {{"a", "b", 0}, {"c", "d", 1}},
         {{2, 2}, {5, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ParsedListFile parsed = ParseListFile(c.bytes);
        EXPECT_EQ(parsed.entries.ToEntries(), c.entries);
        EXPECT_EQ(parsed.unparsedLines, c.unparsed);
        EXPECT_TRUE(parsed.linesPastLimit.empty());
    }
}

TEST(ListFile, KeepsTheFirst32767RecordsAndReportsTheRest) {
    // Three records more than the list can hold.
    std::vector<Entry> entries(32767 + 3, Entry{"n", "p", 0});
    entries.back().name = "last";
    std::string bytes = FormatListFile(entries);
    bytes.insert(0, "junk\r\n");
    const ParsedListFile parsed = ParseListFile(bytes);
    ASSERT_EQ(parsed.entries.size(), 32767u);
    EXPECT_EQ(parsed.unparsedLines, (std::vector<LineRange>{{1, 1}}));
    EXPECT_EQ(parsed.linesPastLimit, (std::vector<LineRange>{{32769, 32771}}));
}

// The size limit is the file of a full list whose every name and path is as long as the
// editor's fields take, with the longest style.
TEST(ListFile, TheSizeLimitHoldsAFullListOfTheLongestRecords) {
    std::string record;
    AppendListRecord(
        record, {std::string(kMaxFieldLength, 'n'), std::string(kMaxFieldLength, 'p'), -32768});
    // Besides its two fields a record has four quotes, two commas, six characters of style and two
    // of line end, 14 bytes in all. With fields of 32,767 bytes that makes 65,548 a record.
    EXPECT_EQ(record.size() * kMaxListEntries, kMaxListFileBytes);
}

TEST(ListFile, DescribesLineRangesShortly) {
    EXPECT_EQ(DescribeLines({{3, 3}}), "3");
    EXPECT_EQ(DescribeLines({{3, 3}, {7, 9}, {12, 12}}), "3, 7-9, 12");
    // The second argument limits the ranges written out, but the rest is counted in lines: 5, 6
    // and 9 are three lines in two ranges.
    EXPECT_EQ(DescribeLines({{1, 1}, {3, 3}, {5, 6}, {9, 9}}, 2), "1, 3 and 3 more");
}

}  // namespace
}  // namespace ostrevane
