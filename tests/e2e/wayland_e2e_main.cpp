// The Wayland end-to-end tests run their desktop as the user who runs them, but sway refuses to
// run as root, and the tests are run as root in CI. Run as root, this program copies itself and
// the program under test into a folder of an unprivileged user (nobody), runs the tests from
// there as that user, and brings their screenshots back to the artefact folder. The build tree
// need not be readable by that user.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "e2e/e2e_session.h"
#include "e2e/wayland_programs.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kUnprivilegedUser = 65534;  // nobody, and nogroup as the group

void GiveToUnprivilegedUser(const fs::path& path) {
    if (chown(path.c_str(), kUnprivilegedUser, kUnprivilegedUser) != 0) {
        throw std::runtime_error("cannot give " + path.string() + " to the unprivileged user");
    }
}

int RunAsUnprivilegedUser(int argc, char** argv) {
    std::string pattern = (fs::temp_directory_path() / "ostrevane-wayland-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    const fs::path folder = pattern;
    const fs::path tests = folder / "tests";
    const fs::path artefacts = folder / "artefacts";
    fs::copy_file("/proc/self/exe", tests);
    const fs::path program = ostrevane::e2e::CopyProgram(OSTREVANE_EXECUTABLE, folder);
    fs::create_directory(artefacts);
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        GiveToUnprivilegedUser(entry.path());
    }
    GiveToUnprivilegedUser(folder);

    std::vector<std::string> command = {
        "setpriv",
        "--reuid=" + std::to_string(kUnprivilegedUser),
        "--regid=" + std::to_string(kUnprivilegedUser),
        "--clear-groups",
        "env",
        "-i",
        "PATH=/usr/bin:/bin",
        "LANG=C.UTF-8",
        std::string(ostrevane::e2e::kProgramVariable) + "=" + program.string(),
        std::string(ostrevane::e2e::kArtefactsVariable) + "=" + artefacts.string(),
        tests.string()};
    for (int i = 1; i < argc; ++i) command.emplace_back(argv[i]);
    std::vector<char*> pointers;
    for (std::string& word : command) pointers.push_back(word.data());
    pointers.push_back(nullptr);

    std::cout.flush();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(pointers[0], pointers.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) status = 1 << 8;

    std::error_code ignored;
    fs::create_directories(OSTREVANE_E2E_ARTEFACTS, ignored);
    fs::copy(artefacts, OSTREVANE_E2E_ARTEFACTS,
             fs::copy_options::overwrite_existing | fs::copy_options::recursive, ignored);
    fs::remove_all(folder, ignored);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

bool OnlyListsTests(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--gtest_list_tests") return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (geteuid() == 0 && !OnlyListsTests(argc, argv)) return RunAsUnprivilegedUser(argc, argv);
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
