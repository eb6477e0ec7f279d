#!/usr/bin/env bash
# The portability check's own test: each Linux-only construct below, put into a copy
# of the portable core, must make scripts/check-portable.sh fail, and the untouched
# copy of the same file must pass.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# name | file | where (top: before the first line; end: after the last) | text (\n for a new line)
cases=(
  'sys/prctl.h|Platform/ProcessInfo.cpp|top|#include <sys/prctl.h>'
  'linux/limits.h|Platform/FileSystem.cpp|top|#include <linux/limits.h>'
  'sys/sendfile.h|Platform/FileSystem.cpp|top|#include <sys/sendfile.h>'
  'memfd_create|Platform/FileSystem.cpp|top|#include <sys/mman.h>\nint kivoraProbe() { return memfd_create("probe", 0); }'
  'O_TMPFILE|Platform/FileSystem.cpp|end|int kivoraProbe() { return ::open("/tmp", O_TMPFILE \| O_RDWR, 0600); }'
  'SOCK_NONBLOCK|Platform/CommandChannel.cpp|end|int kivoraProbe() { return ::socket(AF_UNIX, SOCK_STREAM \| SOCK_NONBLOCK, 0); }'
  'accept4|Platform/CommandChannel.cpp|end|int kivoraProbe(int fd) { return ::accept4(fd, nullptr, nullptr, 0); }'
  'st_ctim|Platform/FileSystem.cpp|end|long kivoraProbe(const struct stat& s) { return s.st_ctim.tv_nsec; }'
  'ucred|Platform/CommandChannel.cpp|end|unsigned kivoraProbe() { ucred peer{}; return sizeof peer; }'
  '/sys/ read|Sources/Text.cpp|end|bool kivoraProbe() { return std::filesystem::exists("/sys/class/power_supply/BAT0"); }'
  'eventfd( without its header|Platform/ProcessInfo.cpp|end|int kivoraProbe() { return eventfd(0, 0); }'
  'eventfd( through a core header|Platform/ProcessWatch.h|end|#include <sys/eventfd.h>\ninline int kivoraProbe() { return eventfd(0, 0); }'
  'eventfd( through a system folder header|Platform/ProcessInfo.cpp|top|#include "Platform/Linux/Wake.h"\nint kivoraProbe() { return eventfd(0, 0); }'
)

copy_tree() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree/Platform/Linux"
  cp -r Sources "$work/tree/"
  cp Platform/*.h Platform/*.cpp "$work/tree/Platform/"
  cp -r Platform/Headless "$work/tree/Platform/"
  printf '#pragma once\n#include <sys/eventfd.h>\n' >"$work/tree/Platform/Linux/Wake.h"
}

# The first run compiles the prelude for all the cases.
export KIVORA_PORTABLE_PCH="$work/prelude.pch"

failures=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name file where text <<<"${entry//\\|/$'\x01'}"
  text=${text//$'\x01'/|}
  copy_tree
  # Headers are checked through the sources that include them.
  checked=("$file")
  case "$file" in *.h) checked+=(Platform/ProcessWatch.cpp) ;; esac
  if ! KIVORA_PORTABLE_ROOT="$work/tree" "$here/check-portable.sh" "${checked[@]}" >"$work/log" 2>&1; then
    echo "FAIL $name: the untouched $file does not pass"; cat "$work/log"; failures=$((failures + 1)); continue
  fi
  target="$work/tree/$file"
  if [ "$where" = top ]; then
    { printf '%b\n' "$text"; cat "$target"; } >"$target.new"
  else
    { cat "$target"; printf '\n%b\n' "$text"; } >"$target.new"
  fi
  mv "$target.new" "$target"
  if KIVORA_PORTABLE_ROOT="$work/tree" "$here/check-portable.sh" "${checked[@]}" >"$work/log" 2>&1; then
    echo "FAIL $name: the check passed"; failures=$((failures + 1))
  else
    echo "ok   $name: $(grep -m1 -E 'error|not on the list|Linux-only path|folder' "$work/log" | sed "s|$work/tree/||")"
  fi
done
[ "$failures" -eq 0 ] || { echo "$failures construct(s) got through the portability check"; exit 1; }
echo "the portability check fails on each of the ${#cases[@]} constructs"
