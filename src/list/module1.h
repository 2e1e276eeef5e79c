#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "list/program_list.h"

namespace ostrevane {

class FileSystem;
class MessageBoxes;
class WindowsFolder;

// The calls the program list makes into the tray and the editor. Each does nothing until the
// form that owns it is loaded.
struct ListHooks {
    std::function<void()> ClearLaunchMenu;
    std::function<void()> BuildLaunchMenu;
    std::function<void()> Populate_List;
};

// The process-wide program list and the operations that keep it and its file in step.
// Positions are 1-based 16-bit values; an empty list holds no storage, and asking it for its
// upper bound raises the subscript error, which is how every reader learns that it is empty.
class Module1 {
public:
    struct Services {
        FileSystem& files;
        MessageBoxes& boxes;
        WindowsFolder& windowsFolder;
    };

    Module1(Services services, std::string listFilePath);

    // Reading the list. Each raises error 9 on an empty list or a position outside 1..n.
    std::int16_t UBound() const;
    std::string ProgName(std::int16_t position) const;
    std::string ProgPath(std::int16_t position) const;
    std::int16_t ProgStyle(std::int16_t position) const;
    bool IsEmpty() const { return programs_.empty(); }
    std::size_t Count() const { return programs_.size(); }
    std::vector<Entry> Entries() const { return programs_.ToEntries(); }

    void LoadList();
    void SaveList();
    void AddProgram(const std::string& name, const std::string& path, std::int16_t style);
    void ReplaceProgram(const std::string& name, const std::string& path, std::int16_t style,
                        std::int16_t position);
    void RemoveProgram(std::int16_t position);
    void RefreshAll();

    // The Windows folder with one trailing backslash.
    std::string GetWinDir();

    ListHooks& Hooks() { return hooks_; }
    const std::string& ListFilePath() const { return listFilePath_; }

private:
    // The 0-based index of a 1-based position; error 9 outside 1..n.
    std::size_t Index(std::int16_t position) const;
    void RunFirstRunSetUp();
    // One reading pass; false when the file does not exist.
    bool ReadListFile();
    void TakeLoadedBytes(std::string bytes);
    // A file that is there but holds no list to read (no permission, not a regular file, too
    // large): the list starts empty and the file stays untouched until it is moved aside.
    void TakeUnreadableFile(const std::string& reason);
    // Writes the whole file atomically; on failure the old file stays and the user is warned.
    bool WriteListFile(const std::string& bytes);
    // Keeps a file that was not loaded whole before the first write over it.
    bool SafeToReplaceListFile(std::string& reason);
    void Warn(const std::string& text);

    Services services_;
    std::string listFilePath_;
    ProgramList programs_;
    ListHooks hooks_;
    // The bytes of a list file that was loaded only in part and is not yet copied aside.
    std::optional<std::string> originalToKeep_;
    // The list file could not be read at all; it is moved aside before the first write.
    bool unreadableFileInPlace_ = false;
};

}  // namespace ostrevane
