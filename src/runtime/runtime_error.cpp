/*
 * Builds and throws the numbered run-time errors; an error raised without a text gets a message
 * chosen by its number.
 */
#include "runtime/runtime_error.h"

namespace ostrevane {

namespace {
std::string DefaultDescription(int number) {
    switch (number) {
        case kInvalidProcedureCall:
            return "Invalid procedure call or argument";
        case kOverflow:
            return "Overflow";
        case kSubscriptOutOfRange:
            return "Subscript out of range";
        case kFileNotFound:
            return "File not found";
        case kPathFileAccessError:
            return "Path/File access error";
        default:
            return "Run-time error";
    }
}
}  // namespace

// An empty description counts as none given. The number is kept even when it has only the general
// message, so a trap can still tell errors apart.
RuntimeError::RuntimeError(int number, const std::string& description)
    : std::runtime_error(description.empty() ? DefaultDescription(number) : description),
      number_(number) {}

void Raise(int number, const std::string& description) { throw RuntimeError(number, description); }

}  // namespace ostrevane
