#include "list/module1.h"

#include <utility>

#include "list/list_file.h"
#include "list/list_file_backup.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "runtime/runtime_error.h"

namespace ostrevane {

namespace {

void Call(const std::function<void()>& hook) {
    if (hook) hook();
}

std::size_t CountLines(const std::vector<LineRange>& ranges) {
    std::size_t count = 0;
    for (const LineRange& range : ranges) count += range.last - range.first + 1;
    return count;
}

// 2147811316 as "2,147,811,316"
std::string GroupedDigits(std::uint64_t number) {
    std::string digits = std::to_string(number);
    for (std::size_t at = digits.size(); at > 3;) digits.insert(at -= 3, ",");
    return digits;
}

// "line 4" or "lines 4, 9-12"
std::string LinesPhrase(const std::vector<LineRange>& ranges) {
    return (CountLines(ranges) == 1 ? "line " : "lines ") + DescribeLines(ranges);
}

}  // namespace

Module1::Module1(Services services, std::string listFilePath)
    : services_(services), listFilePath_(std::move(listFilePath)) {}

Module1::UserAction::UserAction(Module1& list) : list_(list) { ++list_.userActions_; }

Module1::UserAction::~UserAction() {
    if (--list_.userActions_ == 0) list_.warnedInAction_.clear();
}

std::int16_t Module1::UBound() const {
    if (programs_.empty()) Raise(kSubscriptOutOfRange);
    return static_cast<std::int16_t>(programs_.size());
}

std::size_t Module1::Index(std::int16_t position) const {
    if (position < 1 || position > UBound()) Raise(kSubscriptOutOfRange);
    return static_cast<std::size_t>(position - 1);
}

std::string Module1::ProgName(std::int16_t position) const {
    return std::string(programs_.Name(Index(position)));
}

std::string Module1::ProgPath(std::int16_t position) const {
    return std::string(programs_.Path(Index(position)));
}

std::int16_t Module1::ProgStyle(std::int16_t position) const {
    return programs_.Style(Index(position));
}

void Module1::LoadList() {
    // The first-run set-up ends with a reading pass of its own, which never starts it again.
    if (!ReadListFile()) RunFirstRunSetUp();
}

bool Module1::ReadListFile() {
    FileSystem::ReadResult read = services_.files.ReadFile(listFilePath_, kMaxListFileBytes);
    onDisk_ = StateOf(read);
    if (read.status == FileSystem::ReadStatus::Missing) return false;
    const std::string warning = TakeReadResult(std::move(read));
    if (!warning.empty()) Warn(warning);
    return true;
}

std::string Module1::TakeReadResult(FileSystem::ReadResult read) {
    originalToKeep_.reset();
    unreadableFileInPlace_ = false;
    switch (read.status) {
        case FileSystem::ReadStatus::Missing:
            programs_.Clear();
            return {};
        case FileSystem::ReadStatus::TooLarge:
        case FileSystem::ReadStatus::Unreadable:
            return TakeUnreadableFile(ReadFailure(read));
        case FileSystem::ReadStatus::Ok:
            return TakeLoadedBytes(std::move(read.bytes));
    }
    return {};
}

std::string Module1::ReadFailure(const FileSystem::ReadResult& read) {
    if (read.status != FileSystem::ReadStatus::TooLarge) return read.error;
    return "it holds " + GroupedDigits(read.size) + " bytes, more than any program list (at most " +
           GroupedDigits(kMaxListFileBytes) + " bytes)";
}

Module1::DiskState Module1::StateOf(const FileSystem::ReadResult& read) {
    if (read.status != FileSystem::ReadStatus::Ok) return {read.status, read.size, 0};
    return StateOfBytes(read.bytes);
}

Module1::DiskState Module1::StateOfBytes(const std::string& bytes) {
    return {FileSystem::ReadStatus::Ok, bytes.size(), std::hash<std::string>{}(bytes)};
}

bool Module1::ReloadIfChangedOnDisk() {
    FileSystem::ReadResult read = services_.files.ReadFile(listFilePath_, kMaxListFileBytes);
    const bool failed = read.status == FileSystem::ReadStatus::Unreadable ||
                        read.status == FileSystem::ReadStatus::TooLarge;
    // A file that could not be read at start-up either keeps the rules of start-up (the list
    // is empty, the file goes aside before the first save). Otherwise the list read or written
    // last stays: a file out of reach for a moment (a permission, an I/O error, another program
    // holding it) is no empty list.
    if (failed && !unreadableFileInPlace_) {
        const bool firstFailure = !rereadFailure_;
        rereadFailure_ = ReadFailure(read);
        if (firstFailure) {
            Warn("Cannot read the program list '" + listFilePath_ + "' again: " + *rereadFailure_ +
                 "\r\nThe programs shown are those it held when it was last read. It is read "
                 "again when it changes and before your next change of the list; nothing is "
                 "saved over it until it can be read.");
        }
        return false;
    }
    rereadFailure_.reset();
    const DiskState now = StateOf(read);
    if (now == onDisk_) return false;
    onDisk_ = now;
    const ProgramList before = programs_;
    // A file someone else removed is an empty list here; the first-run set-up belongs to start-up.
    const std::string warning = TakeReadResult(std::move(read));
    // Changes of ours that never reached the file are made again on what it holds now.
    for (const UnsavedChange& change : unsaved_) MakeAgain(change);
    Call(hooks_.ClearLaunchMenu);
    Call(hooks_.BuildLaunchMenu);
    if (hooks_.ListReloaded) {
        hooks_.ListReloaded([&](std::int16_t position) {
            if (position < 1 || static_cast<std::size_t>(position) > before.size()) {
                Raise(kSubscriptOutOfRange);
            }
            return IdentityIn(before, static_cast<std::size_t>(position - 1));
        });
    } else {
        Call(hooks_.Populate_List);
    }
    // Told once the popup and the editor already show the list as it now is.
    if (!warning.empty()) Warn(warning);
    return true;
}

void Module1::MakeAgain(const UnsavedChange& change) {
    const std::int16_t position = PositionOf(change.target);
    const Entry& entry = change.entry;
    switch (change.kind) {
        case UnsavedChange::Kind::Replace:
            if (position > 0) {
                programs_.Replace(static_cast<std::size_t>(position - 1), entry.name, entry.path,
                                  entry.style);
                return;
            }
            // Someone else changed or removed the entry meanwhile: theirs and ours both stay.
            [[fallthrough]];
        case UnsavedChange::Kind::Add:
            if (programs_.size() < kMaxListEntries) {
                programs_.Append(entry.name, entry.path, entry.style);
            }
            return;
        case UnsavedChange::Kind::Remove:
            if (position > 0) programs_.Blank(static_cast<std::size_t>(position - 1));
            programs_.RemoveNameless();
            return;
    }
}

EntryIdentity Module1::IdentityIn(const ProgramList& list, std::size_t index) {
    EntryIdentity identity{
        {std::string(list.Name(index)), std::string(list.Path(index)), list.Style(index)}, 1};
    for (std::size_t i = 0; i < index; ++i) {
        if (list.Name(i) == identity.entry.name && list.Path(i) == identity.entry.path &&
            list.Style(i) == identity.entry.style) {
            ++identity.occurrence;
        }
    }
    return identity;
}

EntryIdentity Module1::IdentityAt(std::int16_t position) const {
    return IdentityIn(programs_, Index(position));
}

std::int16_t Module1::PositionOf(const EntryIdentity& identity) const {
    int seen = 0;
    for (std::size_t i = 0; i < programs_.size(); ++i) {
        if (programs_.Name(i) == identity.entry.name && programs_.Path(i) == identity.entry.path &&
            programs_.Style(i) == identity.entry.style && ++seen == identity.occurrence) {
            return static_cast<std::int16_t>(i + 1);
        }
    }
    return 0;
}

std::int16_t Module1::CurrentPositionOf(std::int16_t position) {
    const EntryIdentity shown = IdentityAt(position);
    if (!ReloadIfChangedOnDisk()) return position;
    return PositionOf(shown);
}

std::string Module1::TakeUnreadableFile(const std::string& reason) {
    // Not a first run: the user's file is there, only out of reach. Writing the sample over it
    // would destroy it, so the list starts empty and the file is moved aside before the first
    // save (see SafeToReplaceListFile).
    programs_.Clear();
    unreadableFileInPlace_ = true;
    return "Cannot read the program list '" + listFilePath_ + "': " + reason +
           "\r\nThe list starts empty. Before it is saved again, that file will be moved to '" +
           FreeBackupName(services_.files, listFilePath_) + "'.";
}

std::string Module1::TakeLoadedBytes(std::string bytes) {
    ParsedListFile parsed = ParseListFile(std::move(bytes));
    programs_ = std::move(parsed.entries);
    if (parsed.Complete()) return {};

    // Some lines were left out. Their only copy is the file itself, so it is copied aside now,
    // before any save can write over it; if that fails, saving is refused until it succeeds.
    std::string text = "Some lines of the program list '" + listFilePath_ + "' were left out:";
    if (!parsed.unparsedLines.empty()) {
        text += "\r\nNot readable as a program: " + LinesPhrase(parsed.unparsedLines);
    }
    if (!parsed.linesPastLimit.empty()) {
        text +=
            "\r\nPast the 32,767 programs the list can hold: " + LinesPhrase(parsed.linesPastLimit);
    }
    // The list still holds the file's bytes unchanged; only this rare case copies them.
    originalToKeep_ = std::string(programs_.Text());
    const KeptCopy kept = KeepCopyOfListFile(services_.files, listFilePath_, *originalToKeep_);
    if (kept.ok) {
        originalToKeep_.reset();
        text += "\r\nThe original file is kept as '" + kept.path + "'.";
    } else {
        text += "\r\nThe original file could not be copied to '" + kept.path + "': " + kept.error +
                "\r\nThe list will not be saved over it until a copy can be made.";
    }
    return text;
}

bool Module1::SafeToReplaceListFile(std::string& reason) {
    if (rereadFailure_) {
        reason = "it cannot be read now (" + *rereadFailure_ +
                 "), and a change another program made to it would be lost. The change stays "
                 "here and is saved with your next change of the list once the file can be read.";
        return false;
    }
    if (originalToKeep_) {
        const KeptCopy kept = KeepCopyOfListFile(services_.files, listFilePath_, *originalToKeep_);
        if (!kept.ok) {
            reason = "its original could not be copied to '" + kept.path + "': " + kept.error;
            return false;
        }
        originalToKeep_.reset();
    }
    if (unreadableFileInPlace_) {
        const KeptCopy moved = MoveListFileAside(services_.files, listFilePath_);
        if (!moved.ok) {
            reason =
                "the unreadable file could not be moved to '" + moved.path + "': " + moved.error;
            return false;
        }
        unreadableFileInPlace_ = false;
    }
    return true;
}

bool Module1::TryWriteListFile(const std::string& bytes, std::string& reason) {
    if (!SafeToReplaceListFile(reason)) return false;
    const FileSystem::WriteResult written =
        services_.files.WriteFileAtomically(listFilePath_, bytes);
    if (!written.ok) {
        reason = written.error;
        return false;
    }
    onDisk_ = StateOfBytes(bytes);
    unsaved_.clear();
    return true;
}

bool Module1::WriteListFile(const std::string& bytes) {
    std::string reason;
    if (TryWriteListFile(bytes, reason)) return true;
    // The old file stays as it was; the caller keeps the change in memory.
    WarnCannotSave(reason);
    return false;
}

void Module1::WarnCannotSave(const std::string& reason) {
    Warn("Cannot save the program list to '" + listFilePath_ + "': " + reason);
}

void Module1::SaveList() {
    // Every change of ours was made on a list read fresh from the file, so a file that differs
    // now was changed by someone else in between: their list is taken rather than written over,
    // and written only with changes of ours made again on it.
    if (ReloadIfChangedOnDisk() && unsaved_.empty()) return;
    if (!programs_.empty()) {
        WriteListFile(FormatListFile(programs_));
        return;
    }
    // An empty list is stored as no file at all, so that the next start runs the set-up again.
    std::string reason;
    if (!SafeToReplaceListFile(reason)) {
        Warn("Cannot delete the program list '" + listFilePath_ + "': " + reason);
    } else if (!services_.files.RemoveFile(listFilePath_)) {
        Warn("Cannot delete the program list '" + listFilePath_ +
             "'. It still holds the programs of the last save.");
    } else {
        onDisk_ = {};
        unsaved_.clear();
    }
}

void Module1::AddProgram(const std::string& name, const std::string& path, std::int16_t style) {
    ReloadIfChangedOnDisk();
    if (programs_.empty()) {
        // The list comes into being through the file: one record written, then read back.
        std::string record;
        AppendListRecord(record, {name, path, style});
        unsaved_.push_back({UnsavedChange::Kind::Add, {}, {name, path, style}});
        if (WriteListFile(record)) {
            LoadList();
        } else {
            // The old file is untouched and reading it would lose the new entry; keep it here.
            programs_.Append(name, path, style);
        }
        Call(hooks_.ClearLaunchMenu);
        Call(hooks_.BuildLaunchMenu);
        Call(hooks_.Populate_List);
        return;
    }
    if (programs_.size() >= kMaxListEntries) {
        // One more position would not fit in 16 bits; the list and its file stay as they are.
        Warn("The program list is full: it can hold no more than 32,767 programs.");
        return;
    }
    programs_.Append(name, path, style);
    unsaved_.push_back({UnsavedChange::Kind::Add, {}, {name, path, style}});
    SaveList();
    Call(hooks_.ClearLaunchMenu);
    Call(hooks_.BuildLaunchMenu);
}

bool Module1::ReplaceProgram(const std::string& name, const std::string& path, std::int16_t style,
                             std::int16_t position) {
    if (position < 0 || position > UBound()) Raise(kSubscriptOutOfRange);
    if (position == 0) return true;
    position = CurrentPositionOf(position);
    if (position == 0) return false;
    unsaved_.push_back({UnsavedChange::Kind::Replace, IdentityAt(position), {name, path, style}});
    programs_.Replace(static_cast<std::size_t>(position - 1), name, path, style);
    return true;
}

bool Module1::RemoveProgram(std::int16_t position) {
    // A position outside 0..n, or an empty list, changes nothing and goes to the caller.
    // Position 0 blanks no entry; the entries without a name still go.
    if (position < 0 || position > UBound()) Raise(kSubscriptOutOfRange);
    if (position > 0) {
        position = CurrentPositionOf(position);
        if (position == 0) return false;
        unsaved_.push_back({UnsavedChange::Kind::Remove, IdentityAt(position), {}});
        programs_.Blank(static_cast<std::size_t>(position - 1));
    } else {
        ReloadIfChangedOnDisk();
        unsaved_.push_back({UnsavedChange::Kind::Remove, {{}, 0}, {}});
    }
    programs_.RemoveNameless();  // an empty list gives its storage back
    RefreshAll();
    return true;
}

void Module1::RefreshAll() {
    Call(hooks_.Populate_List);
    SaveList();
    Call(hooks_.ClearLaunchMenu);
    Call(hooks_.BuildLaunchMenu);
}

void Module1::Warn(const std::string& text) {
    if (userActions_ > 0 && !warnedInAction_.insert(text).second) return;
    services_.boxes.MsgBox(text, vbExclamation);
}

}  // namespace ostrevane
