#pragma once

#include <QString>
#include <string_view>

namespace ostrevane {

// The longest name a launch item or a row of the editor's box shows, in characters. A list
// file may hold names of many megabytes; laid out in full they took Qt over a minute and most
// of a gigabyte.
inline constexpr qsizetype kLongestShownName = 256;

// At most the first `characters` UTF-16 units of UTF-8 text, whole characters only, converting
// only the bytes they take (cut where a character starts). Bytes that are not UTF-8 become
// replacement characters.
QString FirstCharacters(std::string_view utf8, qsizetype characters);

// A name as a menu item or a list row shows it: in full up to kLongestShownName characters,
// otherwise its first kLongestShownName - 1 characters and an ellipsis.
QString ShownName(std::string_view utf8);

// A launch item's text: the shown name, and where that is wider than half the screen, cut to
// that width with an ellipsis, so the popup stays on the screen.
QString MenuItemText(std::string_view utf8);

}  // namespace ostrevane
