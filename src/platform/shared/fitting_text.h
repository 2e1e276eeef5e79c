#pragma once

#include <cstddef>
#include <string>

namespace ostrevane {

// A message box whose text would make it taller or wider than the screen's work area shows a
// shortened text instead, so that its buttons always show: long lines lose their middle to an
// ellipsis (down to kShortestLine bytes each), then the middle lines give way to one line that
// holds the ellipsis, and a word wider than the box is shortened in its middle. A line is never
// measured with more than kLongestLine bytes: a name from a hand-edited list may have megabytes.
// Only the box shows less; what the message is about keeps every byte.

inline constexpr std::size_t kLongestLine = 2000;
inline constexpr std::size_t kShortestLine = 80;
inline constexpr std::size_t kFewestLines = 3;

// How a platform's box would show a text.
class TextRoom {
public:
    virtual ~TextRoom() = default;
    // Whether the box, showing `text`, fits the work area.
    virtual bool Fits(const std::string& text) const = 0;
    // `word` in one line, shortened in its middle where it is wider than the box's text.
    virtual std::string Narrowed(const std::string& word) const = 0;
    // The nearest start of a character at or before (`up`: at or after) byte `at`.
    virtual std::size_t CharacterStart(const std::string& text, std::size_t at, bool up) const = 0;
    virtual const char* Ellipsis() const = 0;
};

// `text` with its middle given way to the ellipsis so that it keeps about `keep` bytes of its
// beginning and end, never half of a character.
std::string ElidedMiddle(const std::string& text, std::size_t keep, const TextRoom& room);

// The whole prompt when the box then fits, else the longest shortened text that does.
std::string FittingText(const std::string& prompt, const TextRoom& room);

}  // namespace ostrevane
