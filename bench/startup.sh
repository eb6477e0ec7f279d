#!/usr/bin/env bash
# Startup of the kivora program to a built status menu, and its idle memory.
#   bench/startup.sh [BUILD]      BUILD: the build folder (default build/)
#   RUNS=10 PROFILES=9 IDLE=3     runs, stored profiles, idle seconds before the memory reading
# Each run starts build/kivora on Qt's offscreen platform (QT_QPA_PLATFORM, when
# set, is used instead) against a demo Mac in a temporary sim root and home,
# and times it from the start to the line the Qt backend writes once the menu
# is first rendered (KIVORA_READY_LINE). The last run then idles for IDLE
# seconds and its resident memory is read from /proc.
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(cd "${1:-build}" && pwd)"
runs="${RUNS:-10}"
profiles="${PROFILES:-9}"
idle="${IDLE:-3}"
for program in kivora kivora-sim; do
  [ -x "$build/$program" ] || { echo "$build/$program is missing: build first (scripts/test.sh or scripts/run.sh)" >&2; exit 1; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/kivora-startup.XXXXXX")"
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid"; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home" KIVORA_SIM_ROOT="$work/root" KIVORA_READY_LINE=1
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" KIVORA_SIM_DESKTOP_NOTIFICATIONS=off KIVORA_SIM_DESKTOP_OPEN=off
mkdir -p "$HOME/.harbend"
"$build/kivora-sim" demo >/dev/null
printf '{"language": "en", "hotkeys_enabled": true, "restore_on_login": false}\n' >"$HOME/.harbend/_config.json"
for ((i = 1; i <= profiles; i++)); do
  printf '{"positions": {}, "icon_count": 4, "settings": {"emoji": "🏠", "network_mode": "none"}}\n' \
    >"$HOME/.harbend/Profile $i.json"
done

now_ns() { date +%s%N; }
times=()
for ((run = 1; run <= runs; run++)); do
  rm -f "$work/err"
  mkfifo "$work/err"
  start=$(now_ns)
  "$build/kivora" 2>"$work/err" >/dev/null &
  pid=$!
  exec 3<"$work/err"
  ready=""
  while IFS= read -r -t 30 line <&3; do
    if [ "$line" = "kivora: menu ready" ]; then ready=$(now_ns); break; fi
  done
  [ -n "$ready" ] || { echo "run $run: kivora never reported its menu" >&2; exit 1; }
  times+=($(((ready - start) / 1000)))
  # Keep its standard error drained while it idles.
  cat <&3 >/dev/null &
  exec 3<&-
  if ((run == runs)); then
    sleep "$idle"
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
    peak=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
    threads=$(awk '/^Threads:/ {print $2}' "/proc/$pid/status")
  fi
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=""
done

sorted=($(printf '%s\n' "${times[@]}" | sort -n))
ms() { awk -v us="$1" 'BEGIN { printf "%.1f", us / 1000 }'; }
echo "startup to a built menu ($runs runs, $profiles profiles, $QT_QPA_PLATFORM): min $(ms "${sorted[0]}") ms," \
  "median $(ms "${sorted[$((runs / 2))]}") ms, max $(ms "${sorted[$((runs - 1))]}") ms"
echo "idle after ${idle} s: resident $(awk -v kb="$rss" 'BEGIN { printf "%.1f", kb / 1024 }') MiB" \
  "(peak $(awk -v kb="$peak" 'BEGIN { printf "%.1f", kb / 1024 }') MiB), $threads threads"
