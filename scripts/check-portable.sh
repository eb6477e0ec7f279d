#!/usr/bin/env bash
# The app and the shared platform code must build on macOS too: Linux-only
# headers and calls belong in Platform/Linux/ or in a backend (Headless, Qt, Sim).
set -euo pipefail
cd "$(dirname "$0")/.."

pattern='sys/eventfd\.h|sys/syscall\.h|sys/epoll\.h|sys/inotify\.h|\bpipe2\b|\brenameat2\b|/proc/|CLOCK_BOOTTIME|\bst_mtim\b'
found=$(grep -rnE "$pattern" Sources Platform \
          --include='*.cpp' --include='*.h' --include='*.hpp' --include='*.mm' \
          --exclude-dir=Linux --exclude-dir=Headless --exclude-dir=Qt --exclude-dir=Sim || true)
if [ -n "$found" ]; then
  echo "Linux-only calls outside Platform/Linux/ and the backends:"
  echo "$found"
  exit 1
fi
echo "portable core: no Linux-only calls outside Platform/Linux/ and the backends"
