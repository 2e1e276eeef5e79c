#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "list/program_list.h"

namespace ostrevane {

// Positions are 16-bit signed integers, so the list holds at most this many entries.
inline constexpr std::size_t kMaxListEntries = 32767;

// The longest name or path the editor takes: its one-line fields hold at most 32,767 characters.
inline constexpr std::size_t kMaxFieldLength = 32767;

// Room a record takes beyond its name and path: four quotes, two commas, CR LF and "-32768".
inline constexpr std::size_t kRecordOverhead = 8 + 6;

// The largest file the writer makes: a full list whose names and paths are all as long as the
// editor takes, a byte per character (2,147,811,316 bytes). A larger file holds no list; it is
// never read.
inline constexpr std::uint64_t kMaxListFileBytes =
    std::uint64_t{kMaxListEntries} * (2 * kMaxFieldLength + kRecordOverhead);

// Appends the record of one entry: "name","path",style CR LF. Name and path are written as
// their bytes stand, with no escaping; the style in decimal, with a minus sign when negative.
void AppendListRecord(std::string& out, const Entry& entry);

// The whole file for a list: its records in position order and nothing else.
std::string FormatListFile(const ProgramList& entries);
std::string FormatListFile(const std::vector<Entry>& entries);

// A run of 1-based line numbers, first..last.
struct LineRange {
    std::size_t first = 0;
    std::size_t last = 0;
    bool operator==(const LineRange&) const = default;
};

struct ParsedListFile {
    ProgramList entries;  // points into the file's bytes, which it keeps as its Text()
    std::vector<LineRange> unparsedLines;   // lines that hold no record
    std::vector<LineRange> linesPastLimit;  // records after the 32,767th
    bool Complete() const { return unparsedLines.empty() && linesPastLimit.empty(); }
};

// Reads the records of a list file. Everything the writer produces from names and paths without
// a quote, CR, LF or NUL reads back exactly. Files edited by hand are taken too: LF, CR LF or CR
// line ends, a last record without a line end, blank lines, blanks around fields, fields without
// quotes, a leading UTF-8 byte-order mark. Lines that still hold no record (a line holding a NUL
// is one), and records past the limit, are reported, never guessed at.
ParsedListFile ParseListFile(std::string bytes);

// "3, 7-9, 12" for the user; after `maxRanges` runs the rest is summed up as "and N more".
std::string DescribeLines(const std::vector<LineRange>& lines, std::size_t maxRanges = 8);

}  // namespace ostrevane
