/*
 * Turns a short "&h" text into signed decimal and hands other texts back unchanged.
 */
#include "screens/format_text.h"

#include <cstdint>

namespace ostrevane {

namespace {
int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::string Format(const std::string& expression) {
    const bool hexPrefix = expression.size() >= 3 && expression[0] == '&' &&
                           (expression[1] == 'h' || expression[1] == 'H');
    if (!hexPrefix || expression.size() > 2 + 8) return expression;
    std::uint32_t value = 0;
    for (std::size_t i = 2; i < expression.size(); ++i) {
        const int digit = HexDigitValue(expression[i]);
        if (digit < 0) return expression;
        // Each digit moves the earlier ones up four bits: "&h1F" gives 1, then 16 + 15 = 31. At
        // most eight digits get here, so no bit is lost.
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return std::to_string(static_cast<std::int32_t>(value));
}

}  // namespace ostrevane
