#pragma once

#include <QCoreApplication>

namespace ostrevane::e2e {

// The tests that speak D-Bus with the program need a Qt event loop of their own; one application
// object serves every test of the executable.
inline void EnsureCoreApplication() {
    static int argc = 1;
    static char name[] = "ostrevane_e2e_test";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
}

}  // namespace ostrevane::e2e
