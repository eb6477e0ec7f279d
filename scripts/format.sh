#!/usr/bin/env bash
# Formats the C++ and Objective-C++ of Sources/, Platform/, tests/, bench/ and fuzz/ with
# clang-format 14 and the style in .clang-format, in place. --check changes nothing: it
# lists the files that differ from the style and fails if there are any.
#   scripts/format.sh [--check] [FILE...]
# Only files git tracks are taken, so build trees never are; the stand-ins for the Mac's
# system headers under scripts/ keep the layout of the headers they imitate.
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
case "${1:-}" in -h|--help) sed -n '2,6p' "$0"; exit 0 ;; esac
format=$(command -v clang-format-14 || command -v clang-format || true)
[ -n "$format" ] || { echo "format.sh: clang-format 14 is not installed (scripts/install-deps.sh)" >&2; exit 2; }

if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files -- Sources Platform tests bench fuzz | grep -E '\.(cpp|h|mm)$')
fi
[ ${#files[@]} -gt 0 ] || exit 0
jobs=$(nproc 2>/dev/null || echo 2)

if [ "$check" = 0 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 16 -P "$jobs" "$format" -i --style=file
  exit 0
fi
# Each file against its formatted self; xargs passes the names and prints those that differ.
differ=$(printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P "$jobs" sh -c \
  '"$0" --style=file "$1" | cmp -s - "$1" || printf "%s\n" "$1"' "$format" | sort)
if [ -n "$differ" ]; then
  printf '%s\n' "$differ"
  echo "format.sh: $(printf '%s\n' "$differ" | wc -l) file(s) differ from .clang-format (scripts/format.sh formats them)" >&2
  exit 1
fi
