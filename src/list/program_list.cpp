/*
 * Keeps entries as fixed-size records whose names and paths are offset-and-length runs in one
 * shared text buffer. Append and Replace add bytes at the buffer's end, while Blank and
 * RemoveNameless only let go of runs, so a running count of referenced bytes shows how much is
 * waste. Compaction uses that count to decide when to copy the live runs into a fresh buffer,
 * which invalidates views handed out earlier.
 */
#include "list/program_list.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace ostrevane {

namespace {

// Below this much text a list is never compacted: copying it would cost more than it frees.
constexpr std::size_t kCompactionFloor = 64 * 1024;

}  // namespace

ProgramList::ProgramList(const std::vector<Entry>& entries) {
    records_.reserve(entries.size());
    for (const Entry& entry : entries) Append(entry.name, entry.path, entry.style);
}

ProgramList::ProgramList(std::string text) : text_(std::move(text)) {}

std::vector<Entry> ProgramList::ToEntries() const {
    std::vector<Entry> entries;
    entries.reserve(records_.size());
    for (std::size_t i = 0; i < records_.size(); ++i) {
        entries.push_back({std::string(Name(i)), std::string(Path(i)), Style(i)});
    }
    return entries;
}

ProgramList::TextRun ProgramList::Store(std::string_view bytes) {
    const TextRun run{text_.size(), bytes.size()};
    text_.append(bytes);
    usedBytes_ += bytes.size();
    return run;
}

ProgramList::Record ProgramList::Make(std::string_view name, std::string_view path,
                                      std::int16_t style) {
    assert(!Overlaps(name) && !Overlaps(path));  // a reallocation would pull them away
    text_.reserve(text_.size() + name.size() + path.size());
    const TextRun nameRun = Store(name);
    return {nameRun, Store(path), style};
}

// std::less orders pointers into unrelated buffers, which the built-in < leaves unspecified.
bool ProgramList::Overlaps(std::string_view bytes) const {
    return !bytes.empty() && std::less_equal<>()(text_.data(), bytes.data()) &&
           std::less<>()(bytes.data(), text_.data() + text_.size());
}

void ProgramList::Append(std::string_view name, std::string_view path, std::int16_t style) {
    // The record joins the list before compaction, which relocates only runs found in records_.
    records_.push_back(Make(name, path, style));
    CompactWhenMostlyUnused();
}

void ProgramList::Replace(std::size_t index, std::string_view name, std::string_view path,
                          std::int16_t style) {
    // The old bytes stay where they are, unused, until the next compaction.
    usedBytes_ -= records_[index].name.size + records_[index].path.size;
    records_[index] = Make(name, path, style);
    CompactWhenMostlyUnused();
}

// The record stays, so later positions do not shift until RemoveNameless.
void ProgramList::Blank(std::size_t index) {
    Record& record = records_[index];
    usedBytes_ -= record.name.size + record.path.size;
    record.name.size = 0;
    record.path.size = 0;
}

void ProgramList::RemoveNameless() {
    std::erase_if(records_, [](const Record& record) { return record.name.size == 0; });
    // Recounted because an erased nameless record may still have had a path.
    usedBytes_ = 0;
    for (const Record& record : records_) usedBytes_ += record.name.size + record.path.size;
    if (records_.empty()) Clear();
    CompactWhenMostlyUnused();
}

void ProgramList::Clear() {
    // Swapping with a temporary releases the capacity that clear() could keep.
    std::string().swap(text_);
    std::vector<Record>().swap(records_);
    usedBytes_ = 0;
}

void ProgramList::CompactWhenMostlyUnused() {
    // With 100,000 bytes of text, 50,000 in use still returns here; 49,999 compacts.
    if (text_.size() <= kCompactionFloor || text_.size() / 2 <= usedBytes_) return;
    std::string compact;
    compact.reserve(usedBytes_);
    const auto move = [&](TextRun& run) {
        const std::size_t at = compact.size();
        // Offsets refer to the old buffer, so text_ must stay intact until every run has moved.
        compact.append(text_, run.at, run.size);
        run.at = at;
    };
    for (Record& record : records_) {
        move(record.name);
        move(record.path);
    }
    text_ = std::move(compact);
}

bool ProgramList::operator==(const ProgramList& other) const {
    if (size() != other.size()) return false;
    for (std::size_t i = 0; i < size(); ++i) {
        if (Name(i) != other.Name(i) || Path(i) != other.Path(i) || Style(i) != other.Style(i))
            return false;
    }
    return true;
}

}  // namespace ostrevane
