#!/usr/bin/env bash
# clang-tidy 14 with the checks of .clang-tidy over the translation units of Sources/ and
# Platform/ (not Platform/Cocoa's Objective-C++ nor the simulated Mac in Platform/Sim),
# one process per core; fails on any
# finding and prints each once, however many files include the header it is in.
#   scripts/tidy.sh [FILE...]    only these sources (paths from the top of the tree)
# TIDY_JOBS sets the number of processes (default: one per core).
# The compile database comes from a configure of build-tidy with clang and neither unity
# sources nor precompiled headers (nothing is built). Platform/Mac/ and Platform/Posix/
# are read as the Mac compiles them, against the declarations of scripts/macos-check/posix
# (as scripts/check-mac-posix.sh does).
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in -h|--help) sed -n '2,10p' "$0"; exit 0 ;; esac
tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
[ -n "$tidy" ] || { echo "tidy.sh: clang-tidy 14 is not installed (scripts/install-deps.sh)" >&2; exit 2; }
build=build-tidy
jobs=${TIDY_JOBS:-$(nproc 2>/dev/null || echo 2)}

cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="${CXX_TIDY:-clang++}" -DKIVORA_UNITY=OFF -DKIVORA_PCH=OFF \
  -DKIVORA_WERROR=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null

if [ $# -gt 0 ]; then
  files=("$@")
else
  # The database's sources of ours (CMake writes one "file" line per entry), and the Mac layer.
  mapfile -t files < <({
    root=$(printf '%s' "$PWD" | sed 's/[][\.*^$+?(){}|#]/\\&/g')
    # The simulated Mac (Platform/Sim) is left out: it is test equipment, a third of the files and
    # the heaviest to parse, and two compilers already build it with every warning as an error.
    sed -n -E 's#^ *"file": "'"$root"'/((Sources|Platform)/[^"]*\.cpp)",?$#\1#p' "$build/compile_commands.json" |
      grep -v '^Platform/Sim/'
    ls Platform/Mac/*.cpp Platform/Posix/*.cpp
  } | sort -u)
fi

out=$(mktemp -d "${TMPDIR:-/tmp}/kivora-tidy.XXXXXX")
trap 'rm -rf "$out"' EXIT
export tidy build out
tidy_one() {
  local file=$1 log
  log="$out/$(printf '%s' "$file" | tr '/' '_')"
  case "$file" in
    Platform/Mac/*|Platform/Posix/*)
      "$tidy" --quiet "$file" -- -std=c++20 -D__APPLE__ -isystem scripts/macos-check/posix -I. >"$log" 2>"$log.err" ;;
    *) "$tidy" --quiet -p "$build" "$file" >"$log" 2>"$log.err" ;;
  esac || { echo "$file" >>"$out/failed"; cat "$log.err" >>"$log"; }
}
export -f tidy_one
start=$SECONDS
printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P "$jobs" bash -c 'tidy_one "$1"' tidy_one

if [ -s "$out/failed" ]; then
  # A finding starts with "path:line:column: error:"; its notes and source lines follow it.
  # The same finding from a header comes once per file that includes it: print it once.
  for f in "${files[@]}"; do cat "$out/$(printf '%s' "$f" | tr '/' '_')"; done |
    grep -v -E '^[0-9]+ (warning|error)s? generated\.$|^[0-9]+ warnings? treated as errors$|^Error while processing ' |
    awk '/^[^ ].*:[0-9]+:[0-9]+: (error|warning): / { show = !seen[$0]++ } show'
  echo "tidy.sh: findings in $(sort -u "$out/failed" | wc -l) of ${#files[@]} files" >&2
  exit 1
fi
echo "tidy.sh: ${#files[@]} files clean in $((SECONDS - start)) s"
