#!/usr/bin/env bash
# kivora-sim on the simulated Mac that scripts/run.sh starts Kivora on (same
# sim root and home): scripts/sim.sh show, scripts/sim.sh icon Notes.txt 400 300,
# scripts/sim.sh send key cmd+ctrl 18, ... (scripts/sim.sh --help lists all).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/sim-env.sh
exec_built kivora-sim "$@"
