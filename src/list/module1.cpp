#include "list/module1.h"

#include <algorithm>
#include <utility>

#include "list/list_file.h"
#include "list/list_file_backup.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/runtime_error.h"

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
    switch (read.status) {
        case FileSystem::ReadStatus::Missing:
            return false;
        case FileSystem::ReadStatus::TooLarge:
            TakeUnreadableFile("it holds " + GroupedDigits(read.size) +
                               " bytes, more than any program list (at most " +
                               GroupedDigits(kMaxListFileBytes) + " bytes)");
            return true;
        case FileSystem::ReadStatus::Unreadable:
            TakeUnreadableFile(read.error);
            return true;
        case FileSystem::ReadStatus::Ok:
            TakeLoadedBytes(std::move(read.bytes));
            return true;
    }
    return true;
}

void Module1::TakeUnreadableFile(const std::string& reason) {
    // Not a first run: the user's file is there, only out of reach. Writing the sample over it
    // would destroy it, so the list starts empty and the file is moved aside before the first
    // save (see SafeToReplaceListFile).
    programs_.Clear();
    unreadableFileInPlace_ = true;
    Warn("Cannot read the program list '" + listFilePath_ + "': " + reason +
         "\r\nThe list starts empty. Before it is saved again, that file will be moved to '" +
         FreeBackupName(services_.files, listFilePath_) + "'.");
}

void Module1::TakeLoadedBytes(std::string bytes) {
    ParsedListFile parsed = ParseListFile(std::move(bytes));
    programs_ = std::move(parsed.entries);
    if (parsed.Complete()) return;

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
    Warn(text);
}

bool Module1::SafeToReplaceListFile(std::string& reason) {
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

bool Module1::WriteListFile(const std::string& bytes) {
    std::string reason;
    if (SafeToReplaceListFile(reason)) {
        const FileSystem::WriteResult written =
            services_.files.WriteFileAtomically(listFilePath_, bytes);
        if (written.ok) return true;
        reason = written.error;
    }
    // The old file stays as it was; the caller keeps the change in memory.
    Warn("Cannot save the program list to '" + listFilePath_ + "': " + reason);
    return false;
}

void Module1::SaveList() {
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
    }
}

void Module1::AddProgram(const std::string& name, const std::string& path, std::int16_t style) {
    if (programs_.empty()) {
        // The list comes into being through the file: one record written, then read back.
        std::string record;
        AppendListRecord(record, {name, path, style});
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
    SaveList();
    Call(hooks_.ClearLaunchMenu);
    Call(hooks_.BuildLaunchMenu);
}

void Module1::ReplaceProgram(const std::string& name, const std::string& path, std::int16_t style,
                             std::int16_t position) {
    if (position < 0 || position > UBound()) Raise(kSubscriptOutOfRange);
    if (position == 0) return;
    programs_.Replace(static_cast<std::size_t>(position - 1), name, path, style);
}

void Module1::RemoveProgram(std::int16_t position) {
    // A position outside 0..n, or an empty list, changes nothing and goes to the caller.
    // Position 0 blanks no entry; the entries without a name still go.
    if (position < 0 || position > UBound()) Raise(kSubscriptOutOfRange);
    if (position > 0) programs_.Blank(static_cast<std::size_t>(position - 1));
    programs_.RemoveNameless();  // an empty list gives its storage back
    RefreshAll();
}

void Module1::RefreshAll() {
    Call(hooks_.Populate_List);
    SaveList();
    Call(hooks_.ClearLaunchMenu);
    Call(hooks_.BuildLaunchMenu);
}

void Module1::Warn(const std::string& text) { services_.boxes.MsgBox(text, vbExclamation); }

}  // namespace ostrevane
