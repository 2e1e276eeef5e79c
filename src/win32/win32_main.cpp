#include "win32/win32_program.h"

// The Windows program: the list file lies in the executable's folder, as the list file format
// has always had it.
int main() {
    ostrevane::Win32Program program(ostrevane::ExecutableFolder() + "\\Progams.lst");
    program.Start();
    return program.Run();
}
