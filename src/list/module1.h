#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrevane {

class FileSystem;
class MessageBoxes;
class WindowsFolder;

// One program of the list.
struct Entry {
    std::string name;   // caption of its launch item and its row in the editor
    std::string path;   // the command line that is started
    std::int16_t style = 0;  // run style: 0 normal window, 1 minimized, 2 maximized
    bool operator==(const Entry&) const = default;
};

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
    const std::string& ProgName(std::int16_t position) const;
    const std::string& ProgPath(std::int16_t position) const;
    std::int16_t ProgStyle(std::int16_t position) const;
    bool IsEmpty() const { return entries_.empty(); }
    const std::vector<Entry>& Entries() const { return entries_; }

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
    void RunFirstRunSetUp();
    // One reading pass; false when the file does not exist.
    bool ReadListFile();
    void TakeLoadedBytes(const std::string& bytes);
    // Writes the whole file atomically; on failure the old file stays and the user is warned.
    bool WriteListFile(const std::string& bytes);
    // Keeps a file that was not loaded whole before the first write over it.
    bool SafeToReplaceListFile(std::string& reason);
    void Warn(const std::string& text);

    Services services_;
    std::string listFilePath_;
    std::vector<Entry> entries_;
    ListHooks hooks_;
    // The bytes of a list file that was loaded only in part and is not yet copied aside.
    std::optional<std::string> originalToKeep_;
    // The list file could not be read at all; it is moved aside before the first write.
    bool unreadableFileInPlace_ = false;
};

}  // namespace ostrevane
