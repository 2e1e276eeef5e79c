#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "list/program_list.h"
#include "platform/file_system.h"

namespace ostrevane {

class MessageBoxes;
class WindowsFolder;

// An entry of the list told apart from the entries equal to it (same name, path and run style):
// its values, and which of those equal entries it is, counted from the top (1: the first).
struct EntryIdentity {
    Entry entry;
    int occurrence = 1;
    bool operator==(const EntryIdentity&) const = default;
};

// The calls the program list makes into the tray and the editor. Each does nothing until the
// form that owns it is loaded.
struct ListHooks {
    std::function<void()> ClearLaunchMenu;
    std::function<void()> BuildLaunchMenu;
    std::function<void()> Populate_List;
    // The list was read again because someone else changed its file. `identityBefore` tells
    // which entry stood at a position before the reload (Module1::PositionOf finds it now).
    // Without this hook a reload refills the editor through Populate_List.
    std::function<void(const std::function<EntryIdentity(std::int16_t)>& identityBefore)>
        ListReloaded;
};

// The process-wide program list and the operations that keep it and its file in step.
// Positions are 1-based 16-bit values; an empty list holds no storage, and asking it for its
// upper bound raises the subscript error, which is how every reader learns that it is empty.
//
// A warning box is the last thing an operation does to any file: the program may be ended while
// the box is open, and nothing is written after that.
class Module1 {
public:
    struct Services {
        FileSystem& files;
        MessageBoxes& boxes;
        WindowsFolder& windowsFolder;
    };

    Module1(Services services, std::string listFilePath);

    // One thing the user asked for, such as an editor command, for as long as this object
    // lives. Within it a warning already shown is not shown again: Add saves the list twice,
    // and a folder that refused the first save refuses the second the same way. Outside any
    // action every warning is shown.
    class UserAction {
    public:
        explicit UserAction(Module1& list);
        ~UserAction();
        UserAction(const UserAction&) = delete;
        UserAction& operator=(const UserAction&) = delete;

    private:
        Module1& list_;
    };

    // Reading the list. Each raises error 9 on an empty list or a position outside 1..n.
    std::int16_t UBound() const;
    std::string ProgName(std::int16_t position) const;
    std::string ProgPath(std::int16_t position) const;
    std::int16_t ProgStyle(std::int16_t position) const;
    bool IsEmpty() const { return programs_.empty(); }
    std::size_t Count() const { return programs_.size(); }
    std::vector<Entry> Entries() const { return programs_.ToEntries(); }
    // The entry at a position (error 9 outside 1..n), and where an entry so told apart stands
    // now: 0 when the list holds it no more (changed, removed, or fewer equal entries are left).
    EntryIdentity IdentityAt(std::int16_t position) const;
    std::int16_t PositionOf(const EntryIdentity& identity) const;

    void LoadList();
    void SaveList();
    void AddProgram(const std::string& name, const std::string& path, std::int16_t style);
    // ReplaceProgram and RemoveProgram act on the entry shown at `position`. When the file changed
    // on disk and that entry is no longer in it as it was, nothing changes and they return false.
    bool ReplaceProgram(const std::string& name, const std::string& path, std::int16_t style,
                        std::int16_t position);
    bool RemoveProgram(std::int16_t position);
    void RefreshAll();

    // Reads the list file again when it no longer holds what this program last read or wrote
    // (someone else changed it), rebuilding the launch items and the editor's box. Every change
    // of the list starts with this, so a change made on disk is never written over. A read that
    // fails leaves the list as it is: the user is told once, the next call tries again, and
    // nothing is saved over the file until it has been read.
    bool ReloadIfChangedOnDisk();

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
    // Make the list what a read of its file found (an unreadable file: empty, and kept aside);
    // they give back what the user is to be told, if anything.
    std::string TakeReadResult(FileSystem::ReadResult read);
    std::string TakeLoadedBytes(std::string bytes);
    // A file that is there but holds no list to read (no permission, not a regular file, too
    // large): the list starts empty, the file stays untouched until it is moved aside, and the
    // text given back tells the user why.
    std::string TakeUnreadableFile(const std::string& reason);
    // Writes the whole file atomically; on failure the old file stays and the user is warned.
    bool WriteListFile(const std::string& bytes);
    // The same without the warning: `reason` says why the write failed.
    bool TryWriteListFile(const std::string& bytes, std::string& reason);
    void WarnCannotSave(const std::string& reason);
    // Keeps a file that was not loaded whole before the first write over it.
    bool SafeToReplaceListFile(std::string& reason);
    void Warn(const std::string& text);
    // What the list file held when this program last read, wrote or deleted it.
    struct DiskState {
        FileSystem::ReadStatus status = FileSystem::ReadStatus::Missing;
        std::size_t size = 0;
        std::size_t hash = 0;
        bool operator==(const DiskState&) const = default;
    };
    static DiskState StateOf(const FileSystem::ReadResult& read);
    static DiskState StateOfBytes(const std::string& bytes);
    static EntryIdentity IdentityIn(const ProgramList& list, std::size_t index);
    // A read of the file that found no list to take: why, for the user.
    static std::string ReadFailure(const FileSystem::ReadResult& read);
    // Asks for a reload and gives the position at which the entry shown at `position` stands
    // now; 0 when it changed or vanished on disk.
    std::int16_t CurrentPositionOf(std::int16_t position);

    Services services_;
    std::string listFilePath_;
    ProgramList programs_;
    ListHooks hooks_;
    // The bytes of a list file that was loaded only in part and is not yet copied aside.
    std::optional<std::string> originalToKeep_;
    // The list file could not be read at all; it is moved aside before the first write.
    bool unreadableFileInPlace_ = false;
    DiskState onDisk_;
    // Why the last read of a file that was there failed, while it keeps failing; the list in
    // memory is then the one read or written last, and no save may write over the file.
    std::optional<std::string> rereadFailure_;
    // Changes of ours whose save failed, oldest first, until a save succeeds. A list read
    // afresh from the file in the meantime gets them again, so that neither someone else's
    // change nor the user's is lost.
    struct UnsavedChange {
        enum class Kind { Add, Replace, Remove } kind;
        EntryIdentity target;  // Replace, Remove (occurrence 0: no entry, only the nameless go)
        Entry entry;           // Add, Replace
    };
    std::vector<UnsavedChange> unsaved_;
    void MakeAgain(const UnsavedChange& change);
    // The user actions under way (they may nest) and the warnings shown during them.
    int userActions_ = 0;
    std::set<std::string> warnedInAction_;
};

}  // namespace ostrevane
