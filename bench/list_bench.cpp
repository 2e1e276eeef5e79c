// LoadList and SaveList through the real file system, each beside a raw baseline that moves the
// same bytes: read the file into a buffer; write a new file, fsync it and rename it over the old.
// Targets: LoadList at 32,767 entries within 3x the raw read, SaveList within 2x the raw write.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "list/list_file.h"
#include "list/module1.h"
#include "platform/memory/memory_message_boxes.h"
#include "platform/memory/memory_windows_folder.h"
#include "platform/qt/system/qt_file_system.h"

namespace ostrevane {
namespace {

// A temporary folder holding a list file of `count` entries of a typical size.
class ListFolder {
public:
    // Builds the entries in memory, formats them once and writes that text to disk, so the
    // benchmarks that use the file and those that use Bytes() handle the same content. A failure
    // aborts the process, since no figure would mean anything without the file.
    explicit ListFolder(int count) {
        // mkdtemp overwrites the six X's in place with a unique suffix, so this has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/ostrevane-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        folder_ = pattern;
        path_ = folder_ + "/Progams.lst";
        for (int i = 0; i < count; ++i) {
            // The last field cycles through 0, 1 and 2: entry 4 is "Program number 4" with 4 % 3 =
            // 1.
            entries_.push_back({"Program number " + std::to_string(i),
                                "/usr/local/bin/program-" + std::to_string(i) + " --option value",
                                static_cast<std::int16_t>(i % 3)});
        }
        bytes_ = FormatListFile(entries_);
        if (!files_.WriteFileAtomically(path_, bytes_).ok) std::abort();
    }
    // Removes the whole folder, including a ".new" file that BM_RawWrite may have left in it.
    ~ListFolder() { std::filesystem::remove_all(folder_); }

    const std::string& Path() const { return path_; }
    const std::string& Bytes() const { return bytes_; }
    // Hands out a reference to a member, so the folder must outlive each Module1 built on it; the
    // benchmarks declare the folder first for that reason.
    QtFileSystem& Files() { return files_; }

private:
    std::string folder_;
    std::string path_;
    std::vector<Entry> entries_;
    std::string bytes_;
    QtFileSystem files_;
};

void BM_LoadList(benchmark::State& state) {
    ListFolder folder(static_cast<int>(state.range(0)));
    MemoryMessageBoxes boxes;
    MemoryWindowsFolder windowsFolder;
    for (auto _ : state) {
        // A new Module1 each round makes every load start from an unloaded list. It sits on the
        // heap so that its destruction can be placed inside the pause below.
        auto list = std::make_unique<Module1>(
            Module1::Services{folder.Files(), boxes, windowsFolder}, folder.Path());
        list->LoadList();
        benchmark::DoNotOptimize(list->Count());
        // Freeing the list is no part of loading it.
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(folder.Bytes().size()));
}

// The reader alone, on bytes already in memory: how much of LoadList is the parse.
void BM_ParseListFile(benchmark::State& state) {
    ListFolder folder(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ParsedListFile parsed = ParseListFile(folder.Bytes());
        benchmark::DoNotOptimize(parsed.entries.size());
        state.PauseTiming();
        // Assigning an empty result drops the parsed entries while the clock is stopped, leaving
        // only the parse in the figure.
        parsed = {};
        state.ResumeTiming();
    }
}

void BM_RawRead(benchmark::State& state) {
    ListFolder folder(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const int fd = open(folder.Path().c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        fstat(fd, &info);
        // Sizing the buffer from fstat allows a single allocation; that allocation and its zero
        // fill count towards the baseline.
        std::string buffer(static_cast<std::size_t>(info.st_size), '\0');
        std::size_t filled = 0;
        // read may deliver fewer bytes than asked for, so the loop continues from `filled`; end of
        // file (0) or an error (-1) ends it early.
        while (filled < buffer.size()) {
            const ssize_t got = read(fd, buffer.data() + filled, buffer.size() - filled);
            if (got <= 0) break;
            filled += static_cast<std::size_t>(got);
        }
        close(fd);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(folder.Bytes().size()));
}

void BM_SaveList(benchmark::State& state) {
    ListFolder folder(static_cast<int>(state.range(0)));
    MemoryMessageBoxes boxes;
    MemoryWindowsFolder windowsFolder;
    Module1 list({folder.Files(), boxes, windowsFolder}, folder.Path());
    // Loaded once, outside the timing, so that each save has the full set of entries to write.
    list.LoadList();
    for (auto _ : state) list.SaveList();
    if (!boxes.Boxes().empty()) state.SkipWithError("a save failed");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(folder.Bytes().size()));
}

void BM_RawWrite(benchmark::State& state) {
    ListFolder folder(static_cast<int>(state.range(0)));
    // The temporary file lies in the list's own folder because rename cannot cross file systems.
    const std::string temporary = folder.Path() + ".new";
    const std::string& bytes = folder.Bytes();
    for (auto _ : state) {
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = write(fd, bytes.data() + sent, bytes.size() - sent);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        // Flushed before the rename, so the list's name never points to data that is still only in
        // the page cache; the wait for storage is part of the measured cost.
        fsync(fd);
        close(fd);
        std::rename(temporary.c_str(), folder.Path().c_str());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

// The argument is the entry count read through state.range(0): one entry shows mostly the fixed
// cost per file, the larger counts the cost per entry.
BENCHMARK(BM_LoadList)->Arg(1)->Arg(1000)->Arg(32767)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseListFile)->Arg(32767)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawRead)->Arg(1)->Arg(1000)->Arg(32767)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveList)->Arg(1)->Arg(1000)->Arg(32767)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawWrite)->Arg(1)->Arg(1000)->Arg(32767)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ostrevane

BENCHMARK_MAIN();
