#!/usr/bin/env bash
# The app library alone, without the tests, the simulated Mac or Qt, as a build for
# another system takes it: proves the app needs none of them.
set -euo pipefail
cd "$(dirname "$0")/.."
werror="${KIVORA_WERROR:-}"
[ -z "$werror" ] && { [ -n "${CI:-}" ] && werror=ON || werror=OFF; }
cmake -S . -B build-core -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIVORA_WERROR="$werror" -DKIVORA_UNITY=ON \
  -DKIVORA_TESTS=OFF -DKIVORA_SIM=OFF -DKIVORA_QT=OFF -DKIVORA_BENCH=OFF >/dev/null
cmake --build build-core -j "$(nproc 2>/dev/null || echo 2)" --target kivora_app
