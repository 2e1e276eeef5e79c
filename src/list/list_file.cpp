#include "list/list_file.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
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
    // One buffer, sized for the longest style, filled by plain copies, then cut to length: the
    // file is written with a single call.
    constexpr std::size_t kRecordOverhead = 8 + 6;  // quotes, commas, CR LF; "-32768" at most
    std::size_t size = 0;
    for (const Entry& entry : entries)
        size += entry.name.size() + entry.path.size() + kRecordOverhead;
    std::string out(size, '\0');
    char* at = out.data();
    const auto put = [&at](std::string_view text) {
        std::memcpy(at, text.data(), text.size());
        at += text.size();
    };
    for (const Entry& entry : entries) {
        *at++ = '"';
        put(entry.name);
        put("\",\"");
        put(entry.path);
        put("\",");
        at = std::to_chars(at, at + 6, entry.style).ptr;
        put("\r\n");
    }
    out.resize(static_cast<std::size_t>(at - out.data()));
    return out;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Reads one record from a line (its line end already cut off). Fields are separated by commas;
// a quoted field runs to the next quote, an unquoted one to the next comma, without its blanks.
class RecordParser {
public:
    explicit RecordParser(std::string_view line) : line_(line) {}

    bool IsBlankLine() const { return std::all_of(line_.begin(), line_.end(), IsBlank); }

    std::optional<Entry> Parse() {
        Entry entry;
        if (!Text(entry.name) || !Comma() || !Text(entry.path) || !Comma() || !Style(entry.style)) {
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

// The record exactly as the writer makes it: "name","path",style. Most files hold nothing else,
// so this is tried first; anything else goes to RecordParser, which gives the same result for
// every line this takes.
bool ParseWrittenRecord(std::string_view line, std::vector<Entry>& entries) {
    const char* begin = line.data();
    const char* end = begin + line.size();
    if (line.size() < 6 || *begin != '"') return false;
    const auto* nameEnd = static_cast<const char*>(std::memchr(begin + 1, '"', line.size() - 1));
    if (nameEnd == nullptr || end - nameEnd < 5 || nameEnd[1] != ',' || nameEnd[2] != '"') {
        return false;
    }
    const char* pathBegin = nameEnd + 3;
    const auto* pathEnd = static_cast<const char*>(
        std::memchr(pathBegin, '"', static_cast<std::size_t>(end - pathBegin)));
    if (pathEnd == nullptr || end - pathEnd < 3 || pathEnd[1] != ',') return false;
    std::int16_t style = 0;
    const auto [styleEnd, ec] = std::from_chars(pathEnd + 2, end, style);
    if (ec != std::errc() || styleEnd != end) return false;
    entries.push_back({std::string(begin + 1, nameEnd), std::string(pathBegin, pathEnd), style});
    return true;
}

void AddLine(std::vector<LineRange>& ranges, std::size_t line) {
    if (!ranges.empty() && ranges.back().last + 1 == line) {
        ranges.back().last = line;
    } else {
        ranges.push_back({line, line});
    }
}

// Cuts a file into lines ending at CR LF, LF or CR (the last may have no end).
class LineSplitter {
public:
    explicit LineSplitter(std::string_view bytes) : bytes_(bytes) {}

    bool Next(std::string_view& line) {
        if (pos_ >= bytes_.size()) return false;
        // The next LF is found once and kept, so that a file of CR-only lines is not searched
        // to its end for every line.
        if (nextLf_ == kNotSearched || nextLf_ < pos_) {
            const void* lf = std::memchr(bytes_.data() + pos_, '\n', bytes_.size() - pos_);
            nextLf_ = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - bytes_.data())
                         : bytes_.size();
        }
        const char* begin = bytes_.data() + pos_;
        const std::size_t span = nextLf_ - pos_;
        const void* cr = std::memchr(begin, '\r', span);
        std::size_t length = span;
        std::size_t skip = nextLf_ < bytes_.size() ? 1 : 0;
        if (cr != nullptr) {
            length = static_cast<std::size_t>(static_cast<const char*>(cr) - begin);
            skip = length + 1 == span && nextLf_ < bytes_.size() ? 2 : 1;  // CR LF or a lone CR
        }
        line = std::string_view(begin, length);
        pos_ += length + skip;
        return true;
    }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
    std::size_t nextLf_ = kNotSearched;
    static constexpr std::size_t kNotSearched = static_cast<std::size_t>(-1);
};

}  // namespace

ParsedListFile ParseListFile(std::string_view bytes) {
    ParsedListFile result;
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        bytes.remove_prefix(kByteOrderMark.size());
    }
    result.entries.reserve(std::min<std::size_t>(
        kMaxListEntries,
        static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1));

    LineSplitter lines(bytes);
    std::string_view line;
    std::size_t lineNumber = 0;
    while (lines.Next(line)) {
        ++lineNumber;
        if (result.entries.size() < kMaxListEntries && ParseWrittenRecord(line, result.entries)) {
            continue;
        }
        RecordParser parser(line);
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
        if (range.last != range.first) (text += '-') += std::to_string(range.last);
    }
    if (moreLines > 0) ((text += " and ") += std::to_string(moreLines)) += " more";
    return text;
}

}  // namespace ostrevane
