#pragma once

#include <string>

namespace ostrevane {

// `Format` of a text with no pattern. A text that is a hexadecimal number written "&h" + one to
// eight hexadecimal digits (either case) becomes that number, as a 32-bit signed integer, in
// decimal ("&h010203" gives "66051", "&hFFFFFFFF" gives "-1"); any other text is returned as it
// stands.
std::string Format(const std::string& expression);

}  // namespace ostrevane
