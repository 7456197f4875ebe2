#!/usr/bin/env bash
# Wall time of a sweep on two cores, on every core and through a private one-node Slurm, and whether
# the three merge to the same files.
# Usage: bench/sweep_wall_time.sh [SWEEP_FILE] [WORK_DIR]   (after a build with the default preset)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
roomevac="$here/build/default/src/app/roomevac"
sweep="${1:-$here/tests/sweep/room_of_30_sweep.json}"
work="${2:-$(mktemp -d "${TMPDIR:-/tmp}/roomevac-sweep-bench-XXXXXX")}"
rm -rf "$work/two" "$work/all" "$work/slurm"
mkdir -p "$work"

seconds() { python3 -c "import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.1f}')" "$@"; }

variants="$("$roomevac" sweep plan "$sweep" | sed -n 's/.*: \([0-9]*\) runs of.*/\1/p')"
cores="$(nproc)"

start=$(date +%s.%N)
taskset -c 0,1 "$roomevac" sweep run "$sweep" --out "$work/two" --jobs 2 >"$work/two.out" 2>&1
two=$(seconds "$start" "$(date +%s.%N)")

start=$(date +%s.%N)
"$roomevac" sweep run "$sweep" --out "$work/all" >"$work/all.out" 2>&1
all=$(seconds "$start" "$(date +%s.%N)")

slurm="skipped"
if "$here/tests/sweep/local_slurm.sh" bash -c "
    '$roomevac' sweep slurm '$sweep' --out '$work/slurm' --per-task 4 >/dev/null &&
    start=\$(date +%s.%N) && sbatch --wait --quiet '$work/slurm/sweep.sbatch' &&
    python3 -c \"import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.1f}')\" \"\$start\" \"\$(date +%s.%N)\" >'$work/slurm.seconds' &&
    python3 -c \"import glob, os, sys; last = max(os.path.getmtime(f) for f in glob.glob(sys.argv[2] + '/variants/*/status.json')); print(f'{last - float(sys.argv[1]):.1f}')\" \"\$start\" '$work/slurm' >'$work/slurm.last'
  " >"$work/slurm.out" 2>&1; then
  "$roomevac" sweep merge "$work/slurm" >/dev/null
  slurm="$(cat "$work/slurm.seconds")"
fi

same() {
  for file in sweep.csv sweep.json sweep.png; do cmp -s "$work/all/$file" "$1/$file" || { echo "differ"; return; }; done
  echo "same"
}
echo "sweep: $sweep, $variants variants, this machine has $cores cores"
echo "| run | wall time (s) | merged files against all cores |"
echo "|---|---|---|"
echo "| 2 cores (taskset -c 0,1, --jobs 2) | $two | $(same "$work/two") |"
echo "| all $cores cores (default --jobs) | $all | - |"
if [ "$slurm" = skipped ]; then
  echo "| local Slurm array | skipped: $(tail -n 1 "$work/slurm.out") | - |"
else
  echo "| local Slurm array ($cores CPUs, 4 variants a task): submit to sbatch --wait returning | $slurm | $(same "$work/slurm") |"
  echo "| the same array: submit to the last variant's end | $(cat "$work/slurm.last") | - |"
fi
echo "results in $work"
