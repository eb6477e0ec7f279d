#!/usr/bin/env bash
# Installs what is missing, builds, and runs the tests.
#   scripts/test.sh              the normal build in build/
#   scripts/test.sh --sanitize   the same tests under AddressSanitizer and UBSan in build-asan/
#   scripts/test.sh --tsan       the same tests under ThreadSanitizer in build-tsan/
set -euo pipefail
cd "$(dirname "$0")/.."

"$(pwd)/scripts/install-deps.sh"

build=build
flags=()
case "${1:-}" in
  --sanitize)
    build=build-asan
    flags=(-DKIVORA_SANITIZE=ON -DKIVORA_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
    ;;
  --tsan)
    build=build-tsan
    flags=(-DKIVORA_TSAN=ON -DKIVORA_BENCH=OFF)
    ;;
esac
jobs=$(nproc 2>/dev/null || echo 2)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

cmake -S . -B "$build" -G Ninja "${launcher[@]}" "${flags[@]}" >/dev/null
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Any report fails the test that caused it; scripts/tsan.supp says what is suppressed and why.
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$(pwd)/scripts/tsan.supp}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
# Some tests watch real child processes against loose time bounds; a few at a time keeps them fair.
ctest --test-dir "$build" --output-on-failure -j "$(( jobs < 4 ? jobs : 4 ))"
