#pragma once

#include <string>

namespace ostrevane {

// Shows a text of the command line's (the help, the version, a usage error, a running copy
// that did not answer) to the user of a windowed program: on the standard output or error the
// program was given (a redirection, or the handles of a console program that started it), else
// in the console of the program that started it, else in a message box. Line ends become
// CR LF, as Windows' own programs write them.
void ShowCommandLineText(const std::string& text, bool isError);

}  // namespace ostrevane
