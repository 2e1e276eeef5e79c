// A small Windows program for the tests of starting programs: it writes the show state it was
// started with and its own command line to the file named by its last argument, through a
// second file moved into place, so a test never reads half a report.

#include <windows.h>

#include <string>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    GetStartupInfoA(&startup);
    const bool given = (startup.dwFlags & STARTF_USESHOWWINDOW) != 0;
    const std::string report = (given ? std::to_string(startup.wShowWindow) : std::string("none")) +
                               "\n" + GetCommandLineA();
    const std::string target = argv[argc - 1];
    const std::string part = target + ".part";
    const HANDLE file = CreateFileA(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    const BOOL wrote =
        WriteFile(file, report.data(), static_cast<DWORD>(report.size()), &written, nullptr);
    CloseHandle(file);
    if (!wrote || !MoveFileExA(part.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return 1;
    return 0;
}
