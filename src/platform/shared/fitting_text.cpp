/*
 * Shortens a prompt in stages until the box measured through TextRoom fits. FittingText first
 * tries the lines with only the length cap, then searches for the most bytes a line may keep, and
 * last for the most lines. Shortened builds every trial from the original lines, so cuts never add
 * up.
 */
#include "platform/shared/fitting_text.h"

#include <algorithm>
#include <vector>

namespace ostrevane {

namespace {

// An empty text gives one empty part, so the result always has a front element, and empty lines
// survive Split and Join.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != std::string::npos;
         start = end + 1) {
        parts.push_back(text.substr(start, end - start));
    }
    parts.push_back(text.substr(start));
    return parts;
}

std::string Join(const std::vector<std::string>& parts, char separator) {
    std::string text;
    for (const std::string& part : parts) {
        if (&part != &parts.front()) text += separator;
        text += part;
    }
    return text;
}

// The prompt's lines as the box shows them: at most `count` of them, each of at most `keep`
// bytes, and no word wider than the box, since a box breaks a line only between words.
std::string Shortened(const std::vector<std::string>& lines, std::size_t keep, std::size_t count,
                      const TextRoom& room) {
    std::vector<std::string> shown = lines;
    if (shown.size() > count) {
        // The ellipsis line counts towards `count`: with 4 of 10 lines, the first 2, the ellipsis
        // and the last 1 are shown.
        const auto head = static_cast<std::ptrdiff_t>(count / 2);
        const auto tail = static_cast<std::ptrdiff_t>(count - 1) - head;
        shown.assign(lines.begin(), lines.begin() + head);
        shown.emplace_back(room.Ellipsis());
        shown.insert(shown.end(), lines.end() - tail, lines.end());
    }
    for (std::string& line : shown) {
        // Eliding first bounds what Narrowed has to measure: no word is longer than `keep` bytes
        // plus the ellipsis.
        std::vector<std::string> words = Split(ElidedMiddle(line, keep, room), ' ');
        for (std::string& word : words) word = room.Narrowed(word);
        line = Join(words, ' ');
    }
    return Join(shown, '\n');
}

// The largest value in [low, high] for which `fits` holds; `low` when none does.
template <typename Fits>
std::size_t Largest(std::size_t low, std::size_t high, const Fits& fits) {
    while (low < high) {
        // Rounded up so that the range shrinks on every pass: between 4 and 5 it tries 5, where 4
        // could repeat without end.
        const std::size_t middle = low + (high - low + 1) / 2;
        if (fits(middle)) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return low;
}

}  // namespace

std::string ElidedMiddle(const std::string& text, std::size_t keep, const TextRoom& room) {
    if (text.size() <= keep) return text;
    // For `keep` 81 the head holds at most 40 bytes and the tail at most 41, as both cuts move
    // outwards to a character start; the ellipsis comes on top.
    const std::size_t head = room.CharacterStart(text, keep / 2, false);
    const std::size_t tail = room.CharacterStart(text, text.size() - (keep - keep / 2), true);
    return text.substr(0, head) + room.Ellipsis() + text.substr(std::max(head, tail));
}

std::string FittingText(const std::string& prompt, const TextRoom& room) {
    const std::vector<std::string> lines = Split(prompt, '\n');
    std::size_t longest = 0;
    for (const std::string& line : lines) longest = std::max(longest, line.size());
    const std::size_t keepAll = std::min(longest, kLongestLine);
    const auto text = [&](std::size_t keep, std::size_t count) {
        return Shortened(lines, keep, count, room);
    };
    std::string shown = text(keepAll, lines.size());
    if (room.Fits(shown)) return shown;
    const std::size_t keep = Largest(std::min(keepAll, kShortestLine), keepAll, [&](std::size_t k) {
        return room.Fits(text(k, lines.size()));
    });
    std::size_t count = lines.size();
    if (!room.Fits(text(keep, count))) {
        // The full count has just failed, so the search ends below it; with three lines or fewer
        // the range is empty and no line is dropped.
        count = Largest(std::min(count, kFewestLines), count - 1,
                        [&](std::size_t n) { return room.Fits(text(keep, n)); });
    }
    return text(keep, count);
}

}  // namespace ostrevane
