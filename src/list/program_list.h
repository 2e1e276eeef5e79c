#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ostrevane {

// One program of the list.
struct Entry {
    std::string name;        // caption of its launch item and its row in the editor
    std::string path;        // the command line that is started
    std::int16_t style = 0;  // run style: 0 normal window, 1 minimized, 2 maximized
    bool operator==(const Entry&) const = default;
};

// The entries of the program list in position order (0-based here). Names and paths are runs of
// bytes in one text buffer rather than a string each: a list read from a file takes the file's
// bytes as that buffer and points into it, so loading 32,767 entries allocates twice, not 65,534
// times. Bytes left behind by changes are dropped once they outweigh the entries' own.
class ProgramList {
public:
    ProgramList() = default;
    explicit ProgramList(const std::vector<Entry>& entries);
    // A list that will point into `text` (see AppendFromText).
    explicit ProgramList(std::string text);

    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    std::string_view Name(std::size_t index) const { return Run(records_[index].name); }
    std::string_view Path(std::size_t index) const { return Run(records_[index].path); }
    std::int16_t Style(std::size_t index) const { return records_[index].style; }
    std::vector<Entry> ToEntries() const;

    // The buffer the list points into; its first bytes are those the list was made from.
    std::string_view Text() const { return text_; }
    // Adds an entry whose name and path lie inside Text(), without copying them.
    void AppendFromText(std::string_view name, std::string_view path, std::int16_t style) {
        records_.push_back({Locate(name), Locate(path), style});
        usedBytes_ += name.size() + path.size();
    }

    void Reserve(std::size_t count) { records_.reserve(count); }
    // Name and path are copied in; they must not point into this list.
    void Append(std::string_view name, std::string_view path, std::int16_t style);
    void Replace(std::size_t index, std::string_view name, std::string_view path,
                 std::int16_t style);
    // Empties the name and the path of one entry.
    void Blank(std::size_t index);
    // Drops every entry with an empty name; an empty list gives its storage back.
    void RemoveNameless();
    void Clear();

    bool operator==(const ProgramList& other) const;

private:
    struct TextRun {
        std::size_t at = 0;
        std::size_t size = 0;
    };
    struct Record {
        TextRun name;
        TextRun path;
        std::int16_t style = 0;
    };

    std::string_view Run(TextRun run) const { return {text_.data() + run.at, run.size}; }
    Record Make(std::string_view name, std::string_view path, std::int16_t style);
    TextRun Store(std::string_view bytes);
    bool Overlaps(std::string_view bytes) const;
    TextRun Locate(std::string_view bytes) const {
        const auto at = static_cast<std::size_t>(bytes.data() - text_.data());
        assert(bytes.data() >= text_.data() && at + bytes.size() <= text_.size());
        return {at, bytes.size()};
    }
    void CompactWhenMostlyUnused();

    std::string text_;
    std::vector<Record> records_;
    std::size_t usedBytes_ = 0;  // bytes of text_ that some name or path points at
};

}  // namespace ostrevane
