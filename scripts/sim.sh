#!/usr/bin/env bash
# kivora-sim on the simulated Mac that scripts/run.sh starts Kivora on (same
# sim root and home): scripts/sim.sh show, scripts/sim.sh icon Notes.txt 400 300,
# scripts/sim.sh send key cmd+ctrl 18, scripts/sim.sh picture mac.png,
# scripts/sim.sh view, ... (scripts/sim.sh --help lists all).
# On a fresh clone it builds kivora-sim first and creates the demo Mac where
# there is none yet.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/sim-env.sh

if [ ! -x "$kivora_root/build/kivora-sim" ] || [ ! -x "$kivora_root/build/kivora-sim-tools" ]; then
  echo "Building kivora-sim first ..." >&2
  "$kivora_root/scripts/install-deps.sh"
  cmake -S "$kivora_root" -B "$kivora_root/build" -G Ninja >/dev/null
  cmake --build "$kivora_root/build" -j "$(nproc 2>/dev/null || echo 2)" --target kivora-sim kivora-sim-tools >&2
fi
case "${1:-}" in
  demo | link | help | --help | "") ;;
  *)
    if [ ! -f "$sim_root/mac.json" ]; then
      echo "No simulated Mac in $sim_root yet: creating the demo Mac." >&2
      "$kivora_root/build/kivora-sim" demo >&2
    fi
    ;;
esac
exec "$kivora_root/build/kivora-sim" "$@"
