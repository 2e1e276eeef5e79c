#pragma once

#include <string>
#include <string_view>

#include "list/list_file.h"

namespace ostrevane {

// What the reader accepts, the writer can store: writing the list read from any input and
// reading that back gives the same list, whole, and writing it again gives the same bytes. No
// name or path read holds a NUL. Returns what went wrong, or an empty text. Shared by the fuzzer
// and the corpus replay test.
inline std::string CheckListFileRoundTrip(std::string_view input) {
    const ParsedListFile first = ParseListFile(std::string(input));
    if (first.entries.size() > kMaxListEntries) return "more entries than the list can hold";
    for (std::size_t i = 0; i < first.entries.size(); ++i) {
        if (first.entries.Name(i).find('\0') != std::string_view::npos ||
            first.entries.Path(i).find('\0') != std::string_view::npos) {
            return "a NUL byte got into an entry";
        }
    }
    const std::string written = FormatListFile(first.entries);
    const ParsedListFile second = ParseListFile(written);
    if (!second.Complete()) return "the writer's own bytes do not read back whole";
    if (second.entries != first.entries) return "the list changed on the way through the file";
    if (FormatListFile(second.entries) != written)
        return "writing the list again changed its bytes";
    return {};
}

}  // namespace ostrevane
