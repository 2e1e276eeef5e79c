#include "list/list_file.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ostrevane {

namespace {

// Writes one record at `at`, which has room for it, and returns where it ends.
char* PutRecord(char* at, std::string_view name, std::string_view path, std::int16_t style) {
    const auto put = [&at](std::string_view text) {
        std::memcpy(at, text.data(), text.size());
        at += text.size();
    };
    *at++ = '"';
    put(name);
    put("\",\"");
    put(path);
    put("\",");
    at = std::to_chars(at, at + 6, style).ptr;
    put("\r\n");
    return at;
}

}  // namespace

void AppendListRecord(std::string& out, const Entry& entry) {
    const std::size_t start = out.size();
    out.resize(start + entry.name.size() + entry.path.size() + kRecordOverhead);
    char* end = PutRecord(out.data() + start, entry.name, entry.path, entry.style);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

std::string FormatListFile(const ProgramList& entries) {
    // One buffer, sized for the longest style, filled by plain copies, then cut to length: the
    // file is written with a single call.
    std::size_t size = 0;
    for (std::size_t i = 0; i < entries.size(); ++i)
        size += entries.Name(i).size() + entries.Path(i).size() + kRecordOverhead;
    std::string out(size, '\0');
    char* at = out.data();
    for (std::size_t i = 0; i < entries.size(); ++i)
        at = PutRecord(at, entries.Name(i), entries.Path(i), entries.Style(i));
    out.resize(static_cast<std::size_t>(at - out.data()));
    return out;
}

std::string FormatListFile(const std::vector<Entry>& entries) {
    return FormatListFile(ProgramList(entries));
}

namespace {

// A record's fields as they stand in the file.
struct RecordFields {
    std::string_view name;
    std::string_view path;
    std::int16_t style = 0;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Reads one record from a line (its line end already cut off). Fields are separated by commas;
// a quoted field runs to the next quote, an unquoted one to the next comma, without its blanks.
class RecordParser {
public:
    explicit RecordParser(std::string_view line) : line_(line) {}

    bool IsBlankLine() const { return std::all_of(line_.begin(), line_.end(), IsBlank); }

    std::optional<RecordFields> Parse() {
        // A NUL would end the text wherever it is handed on as a C string: "/bin/tr\0ue" would
        // start /bin/tr. Such a line holds no record.
        if (line_.find('\0') != std::string_view::npos) return std::nullopt;
        RecordFields fields;
        if (!Text(fields.name) || !Comma() || !Text(fields.path) || !Comma() ||
            !Style(fields.style)) {
            return std::nullopt;
        }
        SkipBlanks();
        if (pos_ != line_.size()) return std::nullopt;  // a fourth field or trailing junk
        return fields;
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

    bool Text(std::string_view& out) {
        SkipBlanks();
        if (pos_ < line_.size() && line_[pos_] == '"') {
            const std::size_t close = line_.find('"', pos_ + 1);
            if (close == std::string_view::npos) return false;
            out = line_.substr(pos_ + 1, close - pos_ - 1);
            pos_ = close + 1;
            return true;
        }
        std::size_t end = line_.find(',', pos_);
        if (end == std::string_view::npos) end = line_.size();
        std::string_view field = line_.substr(pos_, end - pos_);
        while (!field.empty() && IsBlank(field.back())) field.remove_suffix(1);
        // A quote inside an unquoted field could not be written back.
        if (field.find('"') != std::string_view::npos) return false;
        out = field;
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

// One bit per byte of up to 64 bytes, set where the byte is a quote, CR, LF or NUL.
std::uint64_t StructuralBitsOneByOne(const char* bytes, std::size_t count) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = bytes[i];
        bits |= static_cast<std::uint64_t>(c == '"' || c == '\r' || c == '\n' || c == '\0') << i;
    }
    return bits;
}

// One bit per byte of a 64-byte block, set where the byte is a quote, CR, LF or NUL.
std::uint64_t StructuralBits(const char* block) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i nul = _mm_setzero_si128();
    std::uint64_t bits = 0;
    for (int part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, cr)),
                         _mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, nul)));
        bits |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(hits)))
                << (16 * part);
    }
    return bits;
#else
    return StructuralBitsOneByOne(block, 64);
#endif
}

// Walks a file from one quote, CR, LF or NUL to the next. The first three are all a written
// record's shape depends on, so finding them 64 bytes at a time lets a whole record be checked
// in a few steps instead of byte by byte; a NUL, which no record may hold, stops the check too.
class StructuralBytes {
public:
    // Starts with the positions at or after `pos`.
    StructuralBytes(std::string_view text, std::size_t pos)
        : text_(text), block_(pos & ~std::size_t{63}) {
        bits_ = BlockBits() & (~std::uint64_t{0} << (pos & 63));
    }

    // The position of the next quote, CR, LF or NUL; the text's size when there is none.
    std::size_t Next() {
        while (bits_ == 0) {
            block_ += 64;
            if (block_ >= text_.size()) {
                block_ = text_.size() & ~std::size_t{63};  // Next keeps answering the end
                return text_.size();
            }
            bits_ = BlockBits();
        }
        const std::size_t pos = block_ + static_cast<std::size_t>(std::countr_zero(bits_));
        bits_ &= bits_ - 1;
        return pos;
    }

private:
    std::uint64_t BlockBits() const {
        if (block_ + 64 <= text_.size()) return StructuralBits(text_.data() + block_);
        return StructuralBitsOneByOne(text_.data() + block_, text_.size() - block_);
    }

    std::string_view text_;
    std::size_t block_ = 0;
    std::uint64_t bits_ = 0;  // the block's positions not yet returned
};

// Where the next line begins after the line end at `lineEnd`: CR LF, LF, a lone CR or the
// end of the text.
std::size_t NextLineStart(std::string_view text, std::size_t lineEnd) {
    if (lineEnd >= text.size()) return text.size();
    const bool crLf =
        text[lineEnd] == '\r' && lineEnd + 1 < text.size() && text[lineEnd + 1] == '\n';
    return lineEnd + (crLf ? 2 : 1);
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// The end of the line starting at `pos`: its first CR or LF, or the end of the text.
std::size_t LineEnd(std::string_view text, std::size_t pos) {
    StructuralBytes structure(text, pos);
    std::size_t end = structure.Next();
    while (end < text.size() && !IsLineEnd(text[end])) end = structure.Next();
    return end;
}

// The style field of a written record, most often a single digit.
bool ParseStyle(const char* first, const char* last, std::int16_t& style) {
    if (last - first == 1 && *first >= '0' && *first <= '9') {
        style = static_cast<std::int16_t>(*first - '0');
        return true;
    }
    const auto [parsedTo, ec] = std::from_chars(first, last, style);
    return ec == std::errc() && parsedTo == last;
}

// Reads records exactly as the writer makes them, "name","path",style, from the line at `pos`
// on, and stops at the first line that is anything else (a NUL anywhere in it included) or when
// the list is full; returns where it stopped. Most files hold nothing else, so this goes first;
// RecordParser gives the same result for every line it takes.
std::size_t ReadWrittenRecords(std::string_view text, std::size_t pos, ProgramList& entries,
                               std::size_t& lineNumber) {
    const std::size_t size = text.size();
    StructuralBytes structure(text, pos);
    while (pos < size && entries.size() < kMaxListEntries) {
        if (structure.Next() != pos || text[pos] != '"') break;
        const std::size_t nameEnd = structure.Next();
        // The path's opening quote at nameEnd + 2 is the next one unless something is amiss.
        if (nameEnd + 2 >= size || text[nameEnd] != '"' || text[nameEnd + 1] != ',' ||
            structure.Next() != nameEnd + 2 || text[nameEnd + 2] != '"') {
            break;
        }
        const std::size_t pathEnd = structure.Next();
        if (pathEnd + 1 >= size || text[pathEnd] != '"' || text[pathEnd + 1] != ',') break;
        const std::size_t lineEnd = structure.Next();  // CR, LF or the end of the text
        std::int16_t style = 0;
        if ((lineEnd < size && !IsLineEnd(text[lineEnd])) ||
            !ParseStyle(text.data() + pathEnd + 2, text.data() + lineEnd, style)) {
            break;
        }
        entries.AppendFromText(std::string_view(text.data() + pos + 1, nameEnd - pos - 1),
                               std::string_view(text.data() + nameEnd + 3, pathEnd - nameEnd - 3),
                               style);
        ++lineNumber;
        pos = NextLineStart(text, lineEnd);
        if (pos == lineEnd + 2) structure.Next();  // the LF of a CR LF
    }
    return pos;
}

void AddLine(std::vector<LineRange>& ranges, std::size_t line) {
    if (!ranges.empty() && ranges.back().last + 1 == line) {
        ranges.back().last = line;
    } else {
        ranges.push_back({line, line});
    }
}

}  // namespace

ParsedListFile ParseListFile(std::string bytes) {
    ParsedListFile result{ProgramList(std::move(bytes)), {}, {}};
    ProgramList& entries = result.entries;
    const std::string_view text = entries.Text();
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    const std::size_t start = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    // The shortest written record, "","",0 CR LF, takes 9 bytes.
    entries.Reserve(std::min(kMaxListEntries, text.size() / 9 + 1));

    std::size_t lineNumber = 0;
    std::size_t pos = start;
    while ((pos = ReadWrittenRecords(text, pos, entries, lineNumber)) < text.size()) {
        ++lineNumber;
        const std::size_t lineEnd = LineEnd(text, pos);
        RecordParser parser(text.substr(pos, lineEnd - pos));
        pos = NextLineStart(text, lineEnd);
        if (parser.IsBlankLine()) continue;
        const std::optional<RecordFields> parsed = parser.Parse();
        if (!parsed) {
            AddLine(result.unparsedLines, lineNumber);
        } else if (entries.size() >= kMaxListEntries) {
            AddLine(result.linesPastLimit, lineNumber);
        } else {
            entries.AppendFromText(parsed->name, parsed->path, parsed->style);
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
