#!/usr/bin/env bash
# Builds Kivora and runs it on the simulated Mac.
set -euo pipefail
cd "$(dirname "$0")/.."

"$(pwd)/scripts/install-deps.sh"
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)"

if [ -x build/kivora ]; then
  exec build/kivora "$@"
fi
echo "Kivora's app cannot run yet: the platform layer and the foundation are built and tested (build/kivora_tests)."
