#!/usr/bin/env bash
# The kivora command for the Kivora that scripts/run.sh started (same sim root
# and home): scripts/kivora.sh list, scripts/kivora.sh restore Home, ...
# (scripts/kivora.sh --help lists all). Needs no display.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/sim-env.sh
exec_built kivora "$@"
