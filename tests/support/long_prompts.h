#pragma once

// Prompts far longer than a message box can show, which the message boxes of each platform are
// checked with: a name of one long word, a path of many words, very many lines.

#include <optional>
#include <string>
#include <vector>

#include "platform/message_box.h"

namespace ostrevane {

struct LongPrompt {
    const char* what;
    std::string prompt;
    int buttons;
    std::optional<std::string> title;  // a launch error's box is titled with the path
};

// `home` starts the path, whose folders are joined with `separator`.
inline std::vector<LongPrompt> LongPrompts(const std::string& home, char separator) {
    std::string path = home;
    for (int i = 0; i < 3000; ++i) path += separator + ("folder " + std::to_string(i));
    std::string lines;
    for (int i = 0; i < 500; ++i) lines += "Line " + std::to_string(i) + "\r\n";
    return {
        {"a name of one word", "Remove Start" + std::string(30000, 'n') + "End from the menu?",
         vbOKCancelQuestion, std::nullopt},
        {"a path of many words",
         "Cannot find the file " + path + "\r\nPlease check that the path is correct.",
         vbExclamation, path},
        {"many lines", lines + "The end.", vbOKOnly, std::nullopt},
    };
}

}  // namespace ostrevane
