# Makes sure the Debian packages a step needs are installed: installs them with apt-get when
# run as root, otherwise prints the one command to run and stops. Sourced by run.sh and test.sh.

OSTREVANE_BUILD_PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libgl-dev libxcb1-dev libwayland-dev
    libfontconfig-dev
    fonts-liberation2
)
# What the Debian package needs beyond the build: dpkg-shlibdeps (dpkg-dev), which CPack runs on
# the program with `file` to compute the package's dependencies.
OSTREVANE_PACKAGE_PACKAGES=(
    dpkg-dev file
)
# What the tests need beyond the build: GoogleTest, Google Benchmark, ccache (the test command
# builds four trees; a later run takes unchanged objects from its cache), a virtual X server with an
# XEmbed tray, window managers (xfwm4 for the focus and task-bar tests, Openbox for run styles),
# another program's window (xlogo) and a private session bus for the end-to-end tests, the
# validators of the installed desktop files, the manual page and the Debian package, and what
# makes the package; for the Wayland end-to-end tests a headless compositor, a
# StatusNotifierItem host, a screen grabber, a virtual keyboard, Qt's Wayland platform and
# another program's window (weston-flower); the
# accessibility bus the screen-reader test reads the program's windows from.
OSTREVANE_TEST_PACKAGES=(
    libgtest-dev libgmock-dev libbenchmark-dev libxcb-xtest0-dev
    ccache
    xvfb xauth trayer xdotool x11-utils x11-apps xfwm4 openbox imagemagick dbus-daemon at-spi2-core
    desktop-file-utils appstream mandoc lintian
    "${OSTREVANE_PACKAGE_PACKAGES[@]}"
    sway waybar grim wtype qt6-wayland weston
)
# The fuzz targets: clang and its runtime libraries, which hold libFuzzer.
OSTREVANE_FUZZ_PACKAGES=(
    clang-14 libclang-rt-14-dev
)
# The checks of the sources before the build: clang-format and clang-tidy.
OSTREVANE_CHECK_PACKAGES=(
    clang-format-14 clang-tidy-14
)
# The Windows build: the mingw-w64 cross compiler (POSIX threads), GoogleTest's sources to build
# with it, Wine to run the Windows tests, a virtual X server for the tests of the windows, NSIS
# for the installer, and an XEmbed tray with xdotool for the end-to-end tests.
OSTREVANE_WINDOWS_PACKAGES=(
    cmake ninja-build g++-mingw-w64-x86-64-posix googletest wine64 xvfb xauth nsis
    trayer xdotool x11-utils
)

ostrevane_require_packages() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
    else
        echo "Some packages are missing. Install them with:" >&2
        echo "  sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
}
