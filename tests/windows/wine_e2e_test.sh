#!/usr/bin/env bash
# The Windows program end to end under Wine, on the X display the test run provides (Xvfb), with
# trayer as the XEmbed tray that Wine docks the notify icon into. The user is played with
# xdotool: the right button on the icon, keys in the popup, clicks on the editor's controls.
#
# What the popup draws is read from Wine's own menu trace (WINEDEBUG=+menu): Wine gives no other
# process access to a program's menus. Programs are started through show_state_reporter.exe,
# which writes the show state it was given.
#
# wine_e2e_test.sh <wine loader> <ostrevane.exe> <show_state_reporter.exe> <work folder> <version>
set -uo pipefail

wine=$1
program=$2
reporter=$3
work=$4
version=$5

failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY: run the Windows tests on Xvfb (scripts/windows.sh)" >&2; exit 1; }

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
    local limit=$1
    shift
    local deadline=$((SECONDS + limit))
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.2
    done
}

windows_path() { echo "Z:${1//\//\\}"; }

rm -rf "$work" && mkdir -p "$work/app"
cp "$program" "$work/app/ostrevane.exe"
cp "$reporter" "$work/reporter.exe"
app=$work/app
log=$work/ostrevane.log
rep=$(windows_path "$work/reporter.exe")
win_work=$(windows_path "$work")

# The list the program starts with: three run styles, a program that is not there, and a name
# in the ANSI code page that every save must keep byte for byte.
printf '"Normal Prog","%s %s\\normal.txt",0\r\n"Small Prog","%s %s\\minimized.txt",1\r\n"Big Prog","%s %s\\maximized.txt",2\r\n"Missing Prog","C:\\missing\\nothing.exe",0\r\n"Caf\351","%s %s\\cafe.txt",0\r\n' \
    "$rep" "$win_work" "$rep" "$win_work" "$rep" "$win_work" "$rep" "$win_work" >"$work/initial.lst"
cp "$work/initial.lst" "$app/Progams.lst"

trayer_pid=
program_pid=
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    [ -n "$trayer_pid" ] && kill "$trayer_pid" 2>/dev/null
    "$wine" reg delete 'HKLM\SOFTWARE\Microsoft\Shared Tools\MSINFO' /f >/dev/null 2>&1
}
trap cleanup EXIT

screenshot() { xwd -root -silent > "$work/$1.xwd" 2>/dev/null; }

trayer --edge top --align right --widthtype pixel --width 120 --heighttype pixel --height 32 \
    >"$work/trayer.log" 2>&1 &
trayer_pid=$!
wait_for 10 xwininfo -name panel >/dev/null 2>&1 || { echo "trayer did not start" >&2; exit 1; }

# The About box's System Info starts the program the registry names.
"$wine" reg add 'HKLM\SOFTWARE\Microsoft\Shared Tools\MSINFO' /v PATH /t REG_SZ \
    /d "$rep $win_work\\sysinfo.txt" /f >/dev/null 2>&1

# --- The command line is answered on the standard output and error, without a window.
out=$("$wine" "$app/ostrevane.exe" --version 2>"$work/version.err")
status=$?
[ "$status" -eq 0 ] && [ "$out" = "Ostrevane $version"$'\r' ] && [ ! -s "$work/version.err" ] ||
    fail "--version answered status $status, \"$(cat -v <<<"$out")\""
out=$("$wine" "$app/ostrevane.exe" --help)
status=$?
[ "$status" -eq 0 ] && [[ "$out" == "Usage: "*"ostrevane.exe [options]"* ]] && [[ "$out" == *--edit* ]] ||
    fail "--help answered status $status, \"$out\""
err=$("$wine" "$app/ostrevane.exe" --bogus 2>&1 >/dev/null)
status=$?
[ "$status" -eq 2 ] && [[ "$err" == "ostrevane: Unknown option 'bogus'."* ]] ||
    fail "--bogus answered status $status, \"$err\""

(cd "$app" && WINEDEBUG=-all,+menu exec "$wine" ./ostrevane.exe) 2>"$log" &
program_pid=$!

# The docked icons: Wine's windows in trayer's panel. Prints the centre of each, a line each.
docked_icons() {
    local panel
    panel=$(xwininfo -name panel 2>/dev/null | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Height:/ {h=$2} END {print x, y, h}')
    read -r px py ph <<<"$panel"
    xwininfo -root -tree | awk -v px="$px" -v py="$py" -v ph="$ph" '
        /"explorer.exe" "explorer.exe"/ {
            split($(NF-1), size, "x"); split($NF, at, "+");
            if (at[2] >= px && at[3] >= py && at[3] < py + ph && size[1] <= 64)
                print at[2] + int(size[1] / 2), at[3] + int(size[2] / 2)
        }'
}
# The centre of the first docked icon.
icon_centre() { docked_icons | head -n 1; }
icon_shown() { [ -n "$(icon_centre)" ]; }
# How many icons are docked in the panel.
icon_count() { docked_icons | wc -l; }

# Starts the program again, as a user would while it runs; prints its exit status.
start_again() {
    (cd "$app" && WINEDEBUG=-all timeout 20 "$wine" ./ostrevane.exe "$@" 2>"$work/again.err")
    echo $?
}

# --- The icon appears in the tray.
if ! wait_for 60 icon_shown; then
    screenshot no-icon
    fail "the icon did not appear in the tray"
    exit 1
fi
read -r icon_x icon_y <<<"$(icon_centre)"

popups_opened() { grep -c 'NtUserTrackPopupMenuEx' "$log"; }
# The items of the popup opened last, as Wine drew them, one a line.
last_popup_items() {
    awk '/NtUserTrackPopupMenuEx/ {n=0; delete items} /draw_menu_item \{/ {items[++n]=$0}
         /track_menu hmenu/ {done=n} END {for (i = 1; i <= done; i++) print items[i]}' "$log" |
        sed -e 's/.*draw_menu_item { //' -e 's/ *}$//'
}

# Opens the popup as the user does: the right button over the icon. The press alone opens
# nothing; the release does.
open_popup() {
    local before
    before=$(popups_opened)
    xdotool mousemove "$icon_x" "$icon_y" mousedown 3
    sleep 0.7
    [ "$(popups_opened)" -eq "$before" ] || fail "the right button's press opened the popup"
    xdotool mouseup 3
    wait_for 10 bash -c "[ \$(grep -c 'track_menu hmenu' '$log') -gt $before ]" ||
        { screenshot no-popup; fail "the right button's release opened no popup"; return 1; }
}

# Chooses the n-th item that can be chosen (the separator is passed over).
choose() {
    local keys=()
    for ((i = 0; i < $1; i++)); do keys+=(Down); done
    xdotool key "${keys[@]}" Return
}

report_of() { cat "$work/$1" 2>/dev/null | head -1; }
report_written() { [ -s "$work/$1" ]; }

# --- The popup: the entries, the separator and the fixed items, "Exit Ostrel" the default.
open_popup
expected_items=$(printf '%s\n' 'ID=0x?, Text=L"Normal Prog"' 'ID=0x?, Text=L"Small Prog"' \
    'ID=0x?, Text=L"Big Prog"' 'ID=0x?, Text=L"Missing Prog"' 'ID=0x?, Text=L"Caf\00e9"' \
    'ID=0x?, fType=sep' 'ID=0x?, Text=L"Edit Program List"' 'ID=0x?, Text=L"About Ostrel"' \
    'ID=0x?, State=default, Text=L"Exit Ostrel"')
drawn=$(last_popup_items | sed -e 's/ID=0x[0-9a-f]*/ID=0x?/')
[ "$drawn" = "$expected_items" ] || fail "the popup drew:
$drawn
instead of:
$expected_items"

xdotool key Escape

# --- A second start opens the running copy's popup at the pointer and ends; one icon stays.
before=$(grep -c 'track_menu hmenu' "$log")
xdotool mousemove 300 300
status=$(start_again)
[ "$status" -eq 0 ] || fail "a second start ended with status $status: $(cat "$work/again.err")"
if wait_for 10 bash -c "[ \$(grep -c 'track_menu hmenu' '$log') -gt $before ]"; then
    drawn=$(last_popup_items | sed -e 's/ID=0x[0-9a-f]*/ID=0x?/')
    [ "$drawn" = "$expected_items" ] || fail "the second start's popup drew:
$drawn"
    at=$(grep 'NtUserTrackPopupMenuEx' "$log" | tail -1 | grep -o '([0-9-]*,[0-9-]*)')
    [ "$at" = "(300,300)" ] || fail "the second start's popup opened at $at, not at the pointer (300,300)"
    xdotool key Escape
else
    screenshot no-second-popup
    fail "a second start opened no popup"
fi
[ "$(icon_count)" -eq 1 ] || fail "$(icon_count) icons in the tray after a second start"

# --- Each entry starts its program with the show state of its run style.
for entry in "1 normal.txt 1" "2 minimized.txt 2" "3 maximized.txt 3"; do
    read -r position report state <<<"$entry"
    open_popup && choose "$position"
    if wait_for 30 report_written "$report"; then
        [ "$(report_of "$report")" = "$state" ] ||
            fail "entry $position started its program with show state $(report_of "$report"), not $state"
    else
        fail "entry $position started nothing"
    fi
done

# --- A program that is not there: the warning box, titled with its path.
open_popup && choose 4
warning_shown() { xdotool search --onlyvisible --name 'missing.nothing\.exe' >/dev/null; }
warning_gone() { ! warning_shown; }
if wait_for 20 warning_shown; then
    # Wine gives the box the keyboard a moment after it shows, later still on a loaded machine:
    # a Return pressed before then goes nowhere, so it is pressed again until the box closes.
    for _ in 1 2 3 4 5; do
        xdotool key Return
        wait_for 2 warning_gone && break
    done
    warning_gone || fail "the warning box did not close"
else
    screenshot no-warning
    fail "no warning box titled with the missing program's path"
fi

# --- The editor adds an entry and removes it; the file holds the exact bytes each time.
open_popup && choose 6
editor=
find_editor() { editor=$(xdotool search --onlyvisible --name '^Ostrevane$' 2>/dev/null | head -1); [ -n "$editor" ]; }
# Where the editor found last lies on the screen.
measure_editor() {
    eval "$(xdotool getwindowgeometry --shell "$editor")"
    # Wine draws the frame of its unmanaged windows itself: the client area (4710 x 4200
    # twips, 314 x 280 pixels) lies inside an even border, under the caption.
    border=$(((WIDTH - 314) / 2))
    top=$((HEIGHT - 280 - border))
}
# Clicks at the centre of a control placed at these twips in the editor's client area.
click_at() {
    xdotool mousemove $((X + border + ($1 + $3 / 2) / 15)) $((Y + top + ($2 + $4 / 2) / 15)) click 1
    sleep 0.3
}
if wait_for 20 find_editor; then
    measure_editor
    click_at 720 1680 2415 285      # the name field, in the frame at 120, 120
    xdotool type --delay 20 'Added Prog'
    click_at 720 2160 2415 285      # the path field
    xdotool type --delay 20 'C:\added\prog.exe'
    click_at 3360 1680 1095 375     # Add
    cp "$work/initial.lst" "$work/added.lst"
    printf '"Added Prog","C:\\added\\prog.exe",0\r\n' >>"$work/added.lst"
    list_is() { cmp -s "$app/Progams.lst" "$1"; }
    wait_for 10 list_is "$work/added.lst" || { screenshot not-added; fail "after Add the list file holds:
$(cat -v "$app/Progams.lst")"; }
    # The popup shows the added entry at once.
    open_popup
    last_popup_items | grep -qx 'ID=0x[0-9a-f]*, Text=L"Added Prog"' ||
        fail "after Add the popup drew:
$(last_popup_items)"
    xdotool key Escape

    click_at 720 600 2415 840       # the program box
    xdotool key End                 # the last entry: the one just added
    click_at 3360 600 1095 375      # Remove
    sleep 1
    xdotool key Return              # yes, remove it
    wait_for 10 list_is "$work/initial.lst" || { screenshot not-removed; fail "after Remove the list file holds:
$(cat -v "$app/Progams.lst")"; }
    click_at 3360 3720 1095 375     # Done!
    wait_for 10 bash -c "! xdotool search --onlyvisible --name '^Ostrevane$' >/dev/null" ||
        fail "Done did not close the editor"
else
    screenshot no-editor
    fail "Edit Program List opened no editor"
fi

# --- A start with --edit opens the running copy's editor and ends.
status=$(start_again --edit)
[ "$status" -eq 0 ] || fail "a start with --edit ended with status $status: $(cat "$work/again.err")"
if wait_for 20 find_editor; then
    measure_editor
    click_at 3360 3720 1095 375     # Done!
    wait_for 10 bash -c "! xdotool search --onlyvisible --name '^Ostrevane$' >/dev/null" ||
        fail "Done did not close the editor --edit opened"
else
    screenshot no-edit-editor
    fail "a start with --edit opened no editor"
fi

# --- The About box's System Info starts the program the registry names.
open_popup && choose 7
if wait_for 20 xdotool search --onlyvisible --name '^About Ostrevane$' >/dev/null; then
    xdotool key alt+s
    if wait_for 30 report_written sysinfo.txt; then
        [ "$(report_of sysinfo.txt)" = 1 ] || fail "System Info's program got show state $(report_of sysinfo.txt)"
    else
        screenshot no-sysinfo
        fail "System Info started nothing"
    fi
    xdotool key Escape
    wait_for 10 bash -c "! xdotool search --onlyvisible --name '^About Ostrevane$' >/dev/null" ||
        fail "Esc did not close the About box"
else
    screenshot no-about
    fail "About Ostrel opened no About box"
fi

# --- Someone else replaces the list file while the program runs (as a sync tool does: a new
# file moved over the old one): the popup shows the new list a moment later, and its entry
# starts its program.
printf '"Replaced Prog","%s %s\\replaced.txt",2\r\n' "$rep" "$win_work" >"$app/Progams.new"
mv -f "$app/Progams.new" "$app/Progams.lst"
sleep 1
open_popup
replaced_items=$(printf '%s\n' 'ID=0x?, Text=L"Replaced Prog"' 'ID=0x?, fType=sep' \
    'ID=0x?, Text=L"Edit Program List"' 'ID=0x?, Text=L"About Ostrel"' \
    'ID=0x?, State=default, Text=L"Exit Ostrel"')
# A short popup may open with the item under the pointer highlighted.
drawn=$(last_popup_items | sed -e 's/ID=0x[0-9a-f]*/ID=0x?/' -e 's/State=hi, //')
[ "$drawn" = "$replaced_items" ] || fail "after the list file was replaced the popup drew:
$drawn
instead of:
$replaced_items"
choose 1
if wait_for 30 report_written replaced.txt; then
    [ "$(report_of replaced.txt)" = 3 ] ||
        fail "the entry read from the replaced file started its program with show state $(report_of replaced.txt)"
else
    fail "the entry read from the replaced file started nothing"
fi

# --- A running copy that does not answer (stopped here): a later start says so and ends with 1.
before=$(grep -c 'track_menu hmenu' "$log")
kill -STOP "$program_pid"
status=$(start_again)
kill -CONT "$program_pid"
# The request the stopped copy did not take in time may still reach it once it runs again.
wait_for 2 bash -c "[ \$(grep -c 'track_menu hmenu' '$log') -gt $before ]" && xdotool key Escape
[ "$status" -eq 1 ] && grep -q 'already running for this program list but did not answer' "$work/again.err" ||
    fail "a start beside a copy that does not answer ended with status $status: $(cat "$work/again.err")"

# --- Exit removes the icon and ends the program.
open_popup && xdotool key Up Return
icon_gone() { ! icon_shown; }
wait_for 20 icon_gone || fail "the icon stayed in the tray after Exit"
if wait_for 20 bash -c "! kill -0 $program_pid 2>/dev/null"; then
    program_pid=
else
    fail "the program did not end after Exit"
fi

# --- A copy that was killed does not stand in the way: the next start is the running copy and
# takes the requests of the starts after it.
(cd "$app" && WINEDEBUG=-all,+menu exec "$wine" ./ostrevane.exe) 2>"$work/killed.log" &
program_pid=$!
# Only the running copy makes windows, so its first menu trace tells that it is the one: a start
# made before that would race it for the mutex, and might win.
wait_for 60 test -s "$work/killed.log" || fail "the copy to be killed did not start"
answers_menu() { [ "$(cd "$app" && WINEDEBUG=-all timeout 20 "$wine" ./ostrevane.exe --menu 2>/dev/null; echo $?)" -eq 0 ]; }
answers_menu || fail "the copy to be killed took no request"
kill -KILL "$program_pid"
wait "$program_pid" 2>/dev/null
log=$work/after-kill.log
(cd "$app" && WINEDEBUG=-all,+menu exec "$wine" ./ostrevane.exe) 2>"$log" &
program_pid=$!
xdotool mousemove 300 300
popup_opened_since_kill() { answers_menu && grep -q 'track_menu hmenu' "$log"; }
if wait_for 60 test -s "$log" && wait_for 60 popup_opened_since_kill; then
    xdotool key Escape
else
    fail "after a copy was killed the next start did not become the running copy"
fi
kill -0 "$program_pid" 2>/dev/null || fail "the start after a killed copy ended"

# --- A list of 32,767 entries, the most a list file holds: the popup is the program's own, on
# the screen within a few seconds of the right button's release, and Up and Return reach Exit.
kill "$program_pid" 2>/dev/null
wait "$program_pid" 2>/dev/null
program_pid=
wait_for 20 icon_gone || fail "the killed copy's icon stayed in the tray"
big=$work/big
mkdir -p "$big"
cp "$program" "$big/ostrevane.exe"
awk 'BEGIN { for (i = 1; i <= 32767; i++) printf "\"Program %d\",\"C:\\programs\\program%d.exe\",0\r\n", i, i }' \
    >"$big/Progams.lst"
(cd "$big" && WINEDEBUG=-all exec "$wine" ./ostrevane.exe) 2>"$work/big.log" &
program_pid=$!
own_popup_shown() { xdotool search --onlyvisible --name '^Ostrevane popup$' >/dev/null 2>&1; }
if wait_for 120 icon_shown; then
    read -r icon_x icon_y <<<"$(icon_centre)"
    xdotool mousemove "$icon_x" "$icon_y" mousedown 3 mouseup 3
    released=$(date +%s%N)
    if wait_for 5 own_popup_shown; then
        echo "32,767 entries: the popup was found on the screen $((($(date +%s%N) - released) / 1000000)) ms after the release"
        xdotool key Up Return
        wait_for 20 icon_gone || fail "with 32,767 entries Up and Return did not reach Exit"
        if wait_for 20 bash -c "! kill -0 $program_pid 2>/dev/null"; then
            program_pid=
        else
            fail "with 32,767 entries the program did not end after Exit"
        fi
    else
        screenshot no-big-popup
        fail "with 32,767 entries no popup was on the screen 5 s after the release"
    fi
else
    screenshot no-big-icon
    fail "with 32,767 entries the icon did not appear in the tray"
fi

[ "$failures" -eq 0 ] || { echo "$failures failure(s); the program's menu trace: $log" >&2; exit 1; }
echo "all end-to-end checks passed"
