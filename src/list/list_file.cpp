#include "list/list_file.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

namespace ostrevane {

void AppendListRecord(std::string& out, const Entry& entry) {
    char style[8];
    const auto [end, ec] = std::to_chars(style, style + sizeof style, entry.style);
    (void)ec;  // an int16 always fits in eight characters
    out += '"';
    out += entry.name;
    out += "\",\"";
    out += entry.path;
    out += "\",";
    out.append(style, end);
    out += "\r\n";
}

std::string FormatListFile(const std::vector<Entry>& entries) {
    // One buffer, sized up front: the file is written with a single call.
    std::size_t size = 0;
    for (const Entry& entry : entries) size += entry.name.size() + entry.path.size() + 14;
    std::string out;
    out.reserve(size);
    for (const Entry& entry : entries) AppendListRecord(out, entry);
    return out;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Reads one record from a line (its line end already cut off). Fields are separated by commas;
// a quoted field runs to the next quote, an unquoted one to the next comma, without its blanks.
class RecordParser {
public:
    explicit RecordParser(std::string_view line) : line_(line) {}

    bool IsBlankLine() const {
        return std::all_of(line_.begin(), line_.end(), IsBlank);
    }

    std::optional<Entry> Parse() {
        Entry entry;
        if (!Text(entry.name) || !Comma() || !Text(entry.path) || !Comma() ||
            !Style(entry.style)) {
            return std::nullopt;
        }
        SkipBlanks();
        if (pos_ != line_.size()) return std::nullopt;  // a fourth field or trailing junk
        return entry;
    }

private:
    void SkipBlanks() {
        while (pos_ < line_.size() && IsBlank(line_[pos_])) ++pos_;
    }

    bool Comma() {
        SkipBlanks();
        if (pos_ >= line_.size() || line_[pos_] != ',') return false;
        ++pos_;
        return true;
    }

    bool Text(std::string& out) {
        SkipBlanks();
        if (pos_ < line_.size() && line_[pos_] == '"') {
            const std::size_t close = line_.find('"', pos_ + 1);
            if (close == std::string_view::npos) return false;
            out.assign(line_.substr(pos_ + 1, close - pos_ - 1));
            pos_ = close + 1;
            return true;
        }
        std::size_t end = line_.find(',', pos_);
        if (end == std::string_view::npos) end = line_.size();
        std::string_view field = line_.substr(pos_, end - pos_);
        while (!field.empty() && IsBlank(field.back())) field.remove_suffix(1);
        // A quote inside an unquoted field could not be written back.
        if (field.find('"') != std::string_view::npos) return false;
        out.assign(field);
        pos_ = end;
        return true;
    }

    bool Style(std::int16_t& out) {
        SkipBlanks();
        const char* first = line_.data() + pos_;
        const char* last = line_.data() + line_.size();
        // from_chars takes a minus sign but no plus sign, no blanks, and fails outside int16.
        const auto [ptr, ec] = std::from_chars(first, last, out);
        if (ec != std::errc()) return false;
        pos_ += static_cast<std::size_t>(ptr - first);
        return true;
    }

    std::string_view line_;
    std::size_t pos_ = 0;
};

void AddLine(std::vector<LineRange>& ranges, std::size_t line) {
    if (!ranges.empty() && ranges.back().last + 1 == line) {
        ranges.back().last = line;
    } else {
        ranges.push_back({line, line});
    }
}

}  // namespace

ParsedListFile ParseListFile(std::string_view bytes) {
    ParsedListFile result;
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        bytes.remove_prefix(kByteOrderMark.size());
    }
    result.entries.reserve(std::min<std::size_t>(
        kMaxListEntries, static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1));

    std::size_t lineNumber = 0;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        // A line ends at CR LF, LF or CR; the last one may have no end at all.
        std::size_t end = bytes.find_first_of("\r\n", pos);
        std::size_t next;
        if (end == std::string_view::npos) {
            end = next = bytes.size();
        } else if (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') {
            next = end + 2;
        } else {
            next = end + 1;
        }
        ++lineNumber;
        RecordParser parser(bytes.substr(pos, end - pos));
        pos = next;
        if (parser.IsBlankLine()) continue;
        std::optional<Entry> entry = parser.Parse();
        if (!entry) {
            AddLine(result.unparsedLines, lineNumber);
        } else if (result.entries.size() >= kMaxListEntries) {
            AddLine(result.linesPastLimit, lineNumber);
        } else {
            result.entries.push_back(std::move(*entry));
        }
    }
    return result;
}

std::string DescribeLines(const std::vector<LineRange>& lines, std::size_t maxRanges) {
    std::string text;
    std::size_t shown = 0;
    std::size_t moreLines = 0;
    for (const LineRange& range : lines) {
        if (shown == maxRanges) {
            moreLines += range.last - range.first + 1;
            continue;
        }
        if (shown++ > 0) text += ", ";
        text += std::to_string(range.first);
        if (range.last != range.first) text += "-" + std::to_string(range.last);
    }
    if (moreLines > 0) text += " and " + std::to_string(moreLines) + " more";
    return text;
}

}  // namespace ostrevane
