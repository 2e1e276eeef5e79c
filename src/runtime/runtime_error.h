#pragma once

#include <stdexcept>
#include <string>

namespace ostrevane {

// Numbers of the run-time errors the program raises and traps.
enum ErrorNumber : int {
    kInvalidProcedureCall = 5,
    kOverflow = 6,
    kSubscriptOutOfRange = 9,
    kFileNotFound = 53,
    kPathFileAccessError = 75,
};

// A run-time error: what a failing operation raises and a procedure's error trap catches.
class RuntimeError : public std::runtime_error {
public:
    explicit RuntimeError(int number, const std::string& description = {});
    int Number() const { return number_; }

private:
    int number_;
};

[[noreturn]] void Raise(int number, const std::string& description = {});

// Runs `body` under a procedure-wide error trap: a RuntimeError raised anywhere in it goes to
// `onError`, once. An error raised by `onError` itself is not caught here and reaches the caller.
template <typename Body, typename OnError>
void WithErrorTrap(Body&& body, OnError&& onError) {
    bool trapped = false;
    int number = 0;
    try {
        body();
    } catch (const RuntimeError& error) {
        trapped = true;
        number = error.Number();
    }
    // The handler runs outside the try block, so its own failures propagate.
    if (trapped) onError(number);
}

}  // namespace ostrevane
