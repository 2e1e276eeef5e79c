#include "platform/shared/command_line.h"

namespace ostrevane {
namespace {

// Tabs are control characters: a command line that holds one is refused before splitting.
bool IsBlank(char c) { return c == ' '; }

// Letters and digits, counting every byte of a UTF-8 sequence as part of a letter; the locale
// plays no part.
bool IsWordCharacter(char c) {
    return static_cast<unsigned char>(c) >= 0x80 || (c >= '0' && c <= '9') ||
           (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Where the group a quote at `quote` opens is closed, or npos when that quote opens none.
std::size_t ClosingQuote(const std::string& commandLine, std::size_t quote) {
    if (quote > 0 && IsWordCharacter(commandLine[quote - 1])) return std::string::npos;
    return commandLine.find('\'', quote + 1);
}

std::optional<std::string> FindProgram(
    const std::string& word, const std::string& searchPath,
    const std::function<bool(const std::string&)>& isExecutable) {
    if (word.empty()) return std::nullopt;
    if (word.find('/') != std::string::npos) {
        if (isExecutable(word)) return word;
        return std::nullopt;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t colon = searchPath.find(':', start);
        std::string candidate(searchPath, start,
                              colon == std::string::npos ? std::string::npos : colon - start);
        if (candidate.empty()) candidate.push_back('.');  // an empty entry: the working folder
        candidate.push_back('/');
        candidate.append(word);
        if (isExecutable(candidate)) return candidate;
        if (colon == std::string::npos) return std::nullopt;
        start = colon + 1;
    }
}

}  // namespace

bool HoldsControlCharacter(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return true;
    }
    return false;
}

std::vector<CommandWord> SplitCommandLine(const std::string& commandLine) {
    std::vector<CommandWord> words;
    std::string blanks;
    std::size_t i = 0;
    while (i < commandLine.size()) {
        if (IsBlank(commandLine[i])) {
            blanks += commandLine[i++];
            continue;
        }
        CommandWord word;
        word.blanksBefore = words.empty() ? std::string() : blanks;
        blanks.clear();
        while (i < commandLine.size() && !IsBlank(commandLine[i])) {
            const std::size_t close =
                commandLine[i] == '\'' ? ClosingQuote(commandLine, i) : std::string::npos;
            if (close != std::string::npos) {
                word.quoted = true;
                word.text.append(commandLine, i + 1, close - i - 1);
                i = close + 1;
            } else {
                word.text += commandLine[i++];
            }
        }
        words.push_back(std::move(word));
    }
    return words;
}

std::optional<ResolvedCommand> ResolveCommandLine(
    const std::string& commandLine, const std::string& searchPath,
    const std::function<bool(const std::string&)>& isExecutable) {
    if (HoldsControlCharacter(commandLine)) return std::nullopt;
    // A path as the file dialog fills it in may hold blanks and quotes of its own.
    if (auto program = FindProgram(commandLine, searchPath, isExecutable)) {
        return ResolvedCommand{*program, {commandLine}};
    }

    const std::vector<CommandWord> words = SplitCommandLine(commandLine);
    if (words.empty()) return std::nullopt;

    // The first word alone, then ever longer runs of unquoted leading words: the way a path
    // with blanks is found when nobody quoted it.
    std::string programWord;
    for (std::size_t count = 1; count <= words.size(); ++count) {
        const CommandWord& last = words[count - 1];
        if (count > 1 && (last.quoted || words[0].quoted)) break;
        if (count > 1) programWord.append(last.blanksBefore);
        programWord.append(last.text);
        if (auto program = FindProgram(programWord, searchPath, isExecutable)) {
            ResolvedCommand resolved;
            resolved.program = *program;
            resolved.arguments.push_back(programWord);
            for (std::size_t k = count; k < words.size(); ++k) {
                resolved.arguments.push_back(words[k].text);
            }
            return resolved;
        }
    }
    return std::nullopt;
}

}  // namespace ostrevane
