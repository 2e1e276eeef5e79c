#!/usr/bin/env bash
# Runs clang-tidy (the repository's .clang-tidy) over the program's sources that only the Windows
# build compiles, from the compile database of build/windows that scripts/windows.sh makes. The
# sources both programs share already went through clang-tidy with the Linux build
# (scripts/test.sh); without build/test every source of the Windows build is checked.
set -euo pipefail
cd "$(dirname "$0")/.."

# clang does not find the C++ headers of a mingw-w64 GCC by itself: it is handed the folders that
# compiler searches (its own intrinsics' headers are clang's).
cxx=$(python3 -c 'import json, shlex
print(shlex.split(json.load(open("build/windows/compile_commands.json"))[0]["command"])[0])')
args=(-extra-arg=--target=x86_64-w64-mingw32 -extra-arg=-Wno-unknown-warning-option)
while read -r folder; do
    args+=("-extra-arg=-isystem$(realpath "$folder")")
done < <("$cxx" -xc++ -E -v - </dev/null 2>&1 |
    sed -n '/<\.\.\.> search starts here/,/End of search/s/^ \(\/.*\/c++.*\)$/\1/p')

mapfile -t files < <(python3 - "$PWD/src/" <<'PY'
import json, os, re, sys
linux = set()
if os.path.exists('build/test/compile_commands.json'):
    linux = {e['file'] for e in json.load(open('build/test/compile_commands.json'))}
for entry in json.load(open('build/windows/compile_commands.json')):
    name = entry['file']
    if name.startswith(sys.argv[1]) and name.endswith('.cpp') and name not in linux:
        print('^' + re.escape(name) + '$')
PY
)
run-clang-tidy-14 -p build/windows -quiet -j "$(nproc)" "${args[@]}" "${files[@]}"
