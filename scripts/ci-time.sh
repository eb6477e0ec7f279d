#!/usr/bin/env bash
# Runs .ci/run as CI does, on a fresh clone of a commit (default HEAD) and on chosen cores
# (default 0,1: the smallest machine this project may get), with the compiler cache off,
# and prints the minutes of each stage and the total. Keep the total within 45 minutes.
#   scripts/ci-time.sh [--cores LIST] [--keep] [COMMIT]
set -euo pipefail
cd "$(dirname "$0")/.."
cores=0,1
keep=0
commit=HEAD
while [ $# -gt 0 ]; do
  case "$1" in
    --cores) cores=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    -h|--help) sed -n '2,5p' "$0"; exit 0 ;;
    *) commit=$1; shift ;;
  esac
done
work=$(mktemp -d "${TMPDIR:-/tmp}/kivora-ci-time.XXXXXX")
[ "$keep" = 1 ] || trap 'rm -rf "$work"' EXIT
git clone -q --no-local . "$work/clone"
git -C "$work/clone" checkout -q "$commit"
echo "ci-time: $(git -C "$work/clone" log -1 --format='%h %s') on cores $cores, log in $work/ci.log"
start=$SECONDS
status=0
(cd "$work/clone" && CI=true CCACHE_DISABLE=1 command time -f 'ci-time: %U s user, %S s system' \
   taskset -c "$cores" bash .ci/run) >"$work/ci.log" 2>&1 || status=$?
grep '^ci-time:' "$work/ci.log" || true
sed -n '/^CI stages:/,$p' "$work/ci.log"
awk -v s=$((SECONDS - start)) 'BEGIN { printf "ci-time: %.1f min in all\n", s / 60 }'
if [ "$status" -ne 0 ]; then
  echo "ci-time: .ci/run failed ($status); the end of its log:" >&2
  tail -n 40 "$work/ci.log" >&2
  [ "$keep" = 1 ] || trap - EXIT
fi
exit "$status"
