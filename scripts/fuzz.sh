#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang, AddressSanitizer and UBSan in
# build-asan/ (the build of scripts/test.sh --sanitize, so the two share their objects)
# and runs each for SECONDS (default 60).
#   scripts/fuzz.sh [SECONDS]
# Every seed in fuzz/corpus/<target>/ (the deep and huge ones too) is first run
# once in full; then the fuzzer mutates a working copy of the corpus in
# build-asan/corpus/. An input that crashes is left as build-asan/crash-*: add it
# to fuzz/corpus/<target>/ with the fix, so it is checked on every run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"

"$(pwd)/scripts/install-deps.sh"

build=build-asan
jobs=$(nproc 2>/dev/null || echo 2)
# shellcheck source=scripts/asan-flags.sh
. scripts/asan-flags.sh
werror="${KIVORA_WERROR:-}"
[ -z "$werror" ] && { [ -n "${CI:-}" ] && werror=ON || werror=OFF; }
cmake -S . -B "$build" -G Ninja -DKIVORA_WERROR="$werror" -DKIVORA_UNITY="${KIVORA_UNITY:-ON}" \
  "${asan_flags[@]}" >/dev/null
cmake --build "$build" -j "$jobs" --target fuzzers

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
status=0
for seeds in fuzz/corpus/*/; do
  name=$(basename "$seeds")
  target="$build/fuzz/fuzz_$name"
  [ -x "$target" ] || { echo "fuzz: no target for corpus $name" >&2; status=1; continue; }
  work="$build/corpus/$name"
  mkdir -p "$work"
  echo "== $name: seeds"
  # The seeds in full: the fuzzer's own runs cut inputs to -max_len.
  if ! "$target" -runs=0 -rss_limit_mb=4096 "$seeds"/* >"$build/$name.seeds.log" 2>&1; then
    cat "$build/$name.seeds.log" >&2
    status=1
    continue
  fi
  echo "== $name: ${seconds}s"
  if ! (cd "$build" && "fuzz/fuzz_$name" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
        -rss_limit_mb=4096 -print_final_stats=1 "corpus/$name" "../$seeds" >"$name.log" 2>&1); then
    tail -n 60 "$build/$name.log" >&2
    status=1
    continue
  fi
  grep -E "^stat::number_of_executed_units|^stat::new_units_added" "$build/$name.log" | tr '\n' ' '
  echo
done
exit $status
