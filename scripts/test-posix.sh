#!/usr/bin/env bash
# The macOS system layer as far as Linux runs it: configures build-posix with
# KIVORA_OS=posix (Platform/Posix/ and Platform/Mac/ in place of Platform/Linux/),
# builds the platform library and the tests that run on it, makes sure no Linux-only
# call got into it (only the test shims of tests/posix-shim/ may make them), and runs
# the runner, file layer, command channel, instance lock and backend contract tests;
# then the compile check of the rest of Platform/Mac/ (scripts/check-mac-posix.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-posix
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4
werror="${KIVORA_WERROR:-}"
[ -z "$werror" ] && { [ -n "${CI:-}" ] && werror=ON || werror=OFF; }

cmake -S . -B "$build" -G Ninja -DKIVORA_WERROR="$werror" -DKIVORA_OS=posix >/dev/null
cmake --build "$build" -j "$jobs"

linux_only='^(pipe2|eventfd|pidfd_open|syscall|renameat2|accept4|epoll_[a-z_]+|inotify_[a-z_]+|signalfd|memfd_create|sendfile|prctl)$'
found=$(find "$build" -name '*.o' ! -name 'MacCalls.cpp.o' ! -path '*/kivora_posix_tests.dir/*' -print0 |
          xargs -0 nm -u --format=just-symbols 2>/dev/null | grep -E "$linux_only" | sort -u || true)
if [ -n "$found" ]; then
  echo "Linux-only calls in the posix build:" $found
  exit 1
fi
ctest --test-dir "$build" --output-on-failure -j "$jobs"
# What Linux cannot run of the macOS layer (the kqueue child watch) is compile-checked.
scripts/check-mac-posix.sh
scripts/check-mac-posix.sh --self-test
