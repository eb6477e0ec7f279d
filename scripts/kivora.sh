#!/usr/bin/env bash
# The kivora command for the Kivora that scripts/run.sh started (same sim root
# and home): scripts/kivora.sh list, scripts/kivora.sh restore Home, ...
# (scripts/kivora.sh --help lists all). Needs no display.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/sim-env.sh

if [ ! -x "$kivora_root/build/kivora" ]; then
  echo "build/kivora is not built yet: run scripts/run.sh first." >&2
  exit 1
fi
exec "$kivora_root/build/kivora" "$@"
