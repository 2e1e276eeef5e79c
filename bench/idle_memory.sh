#!/usr/bin/env bash
# Measures the resident memory (VmRSS) of the running program with a list of ten entries, the
# way it sits on a desktop: under Xvfb with an XEmbed tray (trayer) and a private session bus.
# For each round it prints the figure after start-up, while the popup is open, and after the
# popup has closed again, and the idle figure of the smallest Qt tray program with a menu of ten
# items (bench/bare_tray_app, started beside it in the same session) with the ratio of the two.
#
#   bench/idle_memory.sh [path/to/ostrevane] [rounds] [path/to/bare_tray_app]
#
# The default program is the one scripts/run.sh builds; the bare program is looked for in the
# build tree's bench folder. Needs the test packages
# (scripts/test.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."

program=$(realpath -m "${1:-build/app/src/programs/linux/ostrevane}")
rounds=${2:-5}
bare=$(realpath -m "${3:-$(dirname "$program")/../../../bench/bare_tray_app}")
display=:97

for command in Xvfb trayer dbus-run-session xdotool; do
    command -v "$command" >/dev/null || { echo "$command is missing" >&2; exit 1; }
done
[ -x "$program" ] || { echo "No program at $program (build it with scripts/run.sh)" >&2; exit 1; }
[ -x "$bare" ] || { echo "No bare tray program at $bare (build the bare_tray_app target)" >&2; exit 1; }

workdir=$(mktemp -d)
trap 'rm -rf "$workdir"' EXIT

# The program keeps its list beside itself when it may write there. The GUI program it becomes
# lies beside it; the process measured is the one started (the same after the exec).
cp "$program" "$workdir/ostrevane"
cp "$(dirname "$program")/ostrevane-gui" "$workdir/ostrevane-gui"
for i in $(seq 1 10); do
    printf '"Program %d","/usr/bin/true --entry %d",0\r\n' "$i" "$i"
done >"$workdir/Progams.lst"

cat >"$workdir/session.sh" <<'SESSION'
set -u
rss() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
trayer --edge top --align right --widthtype pixel --width 160 >/dev/null 2>&1 &
tray=$!
sleep 0.7
HOME="$WORKDIR" XDG_CONFIG_HOME="$WORKDIR/config" "$WORKDIR/ostrevane" >/dev/null 2>&1 &
program=$!
"$BARE" >/dev/null 2>&1 &
bare=$!
sleep 6  # the splash screen has come and gone; the icon sits in the tray
idle=$(rss "$program")
bare_idle=$(rss "$bare")
windows_before=$(xdotool search --onlyvisible --pid "$program" 2>/dev/null | wc -l)
icon=$(xdotool search --pid "$program" 2>/dev/null | head -1)
xdotool mousemove --window "$icon" 5 5 click 3
sleep 1.5
windows_open=$(xdotool search --onlyvisible --pid "$program" 2>/dev/null | wc -l)
open=$(rss "$program")
xdotool key Escape
sleep 1.5
after=$(rss "$program")
popup="opened"
[ "$windows_open" -gt "$windows_before" ] || popup="DID NOT OPEN"
ratio=$(awk -v a="$idle" -v b="$bare_idle" 'BEGIN {printf "%.3f", a / b}')
echo "idle ${idle} KiB   popup open ${open} KiB   after the popup ${after} KiB   (popup ${popup})" \
    "  bare program idle ${bare_idle} KiB   ratio ${ratio}"
kill "$program" "$bare" "$tray"
wait "$program" 2>/dev/null
SESSION

Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$workdir"' EXIT
sleep 0.5
for _ in $(seq 1 "$rounds"); do
    DISPLAY=$display WORKDIR=$workdir BARE=$bare dbus-run-session -- bash "$workdir/session.sh" 2>/dev/null
    rm -rf "$workdir/config"
done
