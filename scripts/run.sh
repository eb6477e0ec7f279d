#!/usr/bin/env bash
# Builds Kivora and runs it on the simulated Mac.
#   scripts/run.sh [ARGUMENTS]   ARGUMENTS go to kivora (e.g. --launched-at-login)
# Installs what is missing, builds the app, creates the demo Mac if there is
# none, and starts Kivora in the foreground, with the simulated Mac in a window
# beside it (kivora-sim view) where there is a display; drive it with the mouse
# there or from another terminal with scripts/sim.sh. The sim root is $KIVORA_SIM_ROOT (default
# ~/.kivora-sim); Kivora's home is $KIVORA_HOME (default $KIVORA_SIM_ROOT/home),
# so its profiles and desktop stay out of your own. Without a display
# ($DISPLAY, $WAYLAND_DISPLAY) it runs on a virtual one (Xvfb), else on Qt's
# offscreen platform; QT_QPA_PLATFORM, when set, is used as it is.
set -euo pipefail
cd "$(dirname "$0")/.."

"$(pwd)/scripts/install-deps.sh"
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target kivora kivora-sim kivora-sim-tools kivora_resources

source scripts/sim-env.sh
if [ ! -f "$sim_root/mac.json" ]; then
  build/kivora-sim demo
else
  # The outside programs point at this build's tools, wherever it lives now.
  build/kivora-sim link
fi
echo "Kivora runs on the simulated Mac in $sim_root (home $sim_home)." >&2
echo "In another terminal: scripts/sim.sh show" >&2

if [ -n "${QT_QPA_PLATFORM:-}" ] || [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  case "${QT_QPA_PLATFORM:-}" in
    offscreen* | minimal*)
      echo "To look at the simulated Mac: scripts/sim.sh picture mac.png" >&2
      exec build/kivora "$@"
      ;;
  esac
  # The simulated Mac in a window of its own beside Kivora, closed with it.
  build/kivora-sim view &
  view=$!
  trap 'kill "$view" 2>/dev/null || true' EXIT
  status=0
  build/kivora "$@" || status=$?
  exit "$status"
fi
echo "To look at the simulated Mac without a display: scripts/sim.sh picture mac.png (a PNG of it as it is now)." >&2
if command -v xvfb-run >/dev/null; then
  echo "No display (\$DISPLAY and \$WAYLAND_DISPLAY are empty): Kivora starts on a virtual display (Xvfb)." >&2
  exec xvfb-run -a -s "-screen 0 1440x900x24" build/kivora "$@"
fi
echo "No display (\$DISPLAY and \$WAYLAND_DISPLAY are empty) and no Xvfb: Kivora starts on Qt's offscreen platform." >&2
QT_QPA_PLATFORM=offscreen exec build/kivora "$@"
