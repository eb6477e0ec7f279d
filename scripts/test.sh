#!/usr/bin/env bash
# Installs what is missing, builds, and runs the tests.
#   scripts/test.sh              the normal build in build/
#   scripts/test.sh --release    the same tests on a Release build in build-release/
#   scripts/test.sh --sanitize   the same tests under AddressSanitizer and UBSan in build-asan/ (clang),
#                                which also builds the fuzz targets that scripts/fuzz.sh runs
#   scripts/test.sh --tsan       the same tests under ThreadSanitizer in build-tsan/
# Warnings are errors when CI is set (as in .ci/run) or KIVORA_WERROR=ON; KIVORA_UNITY=OFF
# builds file by file, as an incremental developer build may prefer.
set -euo pipefail
cd "$(dirname "$0")/.."

"$(pwd)/scripts/install-deps.sh"

build=build
flags=()
case "${1:-}" in
  "") ;;
  --release)
    build=build-release
    flags=(-DCMAKE_BUILD_TYPE=Release)
    ;;
  --sanitize)
    build=build-asan
    # shellcheck source=scripts/asan-flags.sh
    . scripts/asan-flags.sh
    flags=("${asan_flags[@]}")
    ;;
  --tsan)
    build=build-tsan
    flags=(-DKIVORA_TSAN=ON -DKIVORA_BENCH=OFF)
    ;;
  *)
    echo "usage: scripts/test.sh [--release|--sanitize|--tsan]" >&2
    exit 2
    ;;
esac
werror="${KIVORA_WERROR:-}"
[ -z "$werror" ] && { [ -n "${CI:-}" ] && werror=ON || werror=OFF; }
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B "$build" -G Ninja -DKIVORA_WERROR="$werror" -DKIVORA_UNITY="${KIVORA_UNITY:-ON}" "${flags[@]}" >/dev/null
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Any report fails the test that caused it; scripts/tsan.supp says what is suppressed and why.
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$(pwd)/scripts/tsan.supp}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
# Some tests watch real child processes against loose time bounds; a few at a time keeps them fair.
ctest --test-dir "$build" --output-on-failure -j "$(( jobs < 4 ? jobs : 4 ))"
