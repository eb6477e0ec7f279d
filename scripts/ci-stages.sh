# Times the stages of .ci/run: `stage NAME COMMAND...` runs one, `stage_summary` prints
# the table. Sourced, not run.
ci_stage_names=()
ci_stage_seconds=()
ci_started=$SECONDS

stage() {
  local name=$1
  shift
  local start=$SECONDS
  echo "== $name"
  "$@"
  local spent=$((SECONDS - start))
  ci_stage_names+=("$name")
  ci_stage_seconds+=("$spent")
  printf '== %s: %d min %02d s\n' "$name" $((spent / 60)) $((spent % 60))
}

stage_summary() {
  local total=$((SECONDS - ci_started))
  echo "CI stages:"
  local i
  for i in "${!ci_stage_names[@]}"; do
    awk -v n="${ci_stage_names[$i]}" -v s="${ci_stage_seconds[$i]}" 'BEGIN { printf "  %-34s %5.1f min\n", n, s / 60 }'
  done
  awk -v s="$total" 'BEGIN { printf "  %-34s %5.1f min\n", "total", s / 60 }'
}
