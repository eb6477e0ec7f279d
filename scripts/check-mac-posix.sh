#!/usr/bin/env bash
# Compile check of the macOS system layer on Linux: Platform/Mac/*.cpp, the POSIX
# forms it shares (Platform/Posix/) and the spawn (Platform/ProcessWatch.cpp), parsed
# with __APPLE__ defined against the declarations of scripts/macos-check/posix/, with
# zero warnings. It proves the code names the macOS calls as Apple declares them; it
# runs nothing (the KIVORA_OS=posix build runs the POSIX forms: scripts/test-posix.sh).
#   scripts/check-mac-posix.sh              the check
#   scripts/check-mac-posix.sh --self-test  the check must fail on a broken line
set -euo pipefail
cd "$(dirname "$0")/.."
cxx="${CXX_MAC_CHECK:-clang++}"
flags=(-std=c++20 -fsyntax-only -D__APPLE__ -isystem scripts/macos-check/posix -I.
       -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
       -Woverloaded-virtual -Wformat=2 -Werror)
files=(Platform/Mac/*.cpp Platform/Posix/*.cpp Platform/ProcessWatch.cpp)

check() {
  local file status=0
  for file in "$@"; do
    "$cxx" "${flags[@]}" "$file" || status=1
  done
  return $status
}

if [ "${1:-}" = "--self-test" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/Platform/Mac"
  # A call with a wrong argument list, as a typo in a Mac-only call would be.
  { cat Platform/Mac/OS.cpp; echo 'int kivoraBroken() { return ::renamex_np("a", "b"); }'; } >"$work/Platform/Mac/OS.cpp"
  if check "$work/Platform/Mac/OS.cpp" 2>"$work/log"; then
    echo "check-mac-posix: a broken line passed the check" >&2
    exit 1
  fi
  echo "check-mac-posix: fails on a broken line, as it should: $(grep -m1 error "$work/log")"
  exit 0
fi

check "${files[@]}"
echo "check-mac-posix: ${#files[@]} files compile for macOS without a warning"
