#!/usr/bin/env bash
# The same sweep through a Slurm job array and run here: the same results, variant by variant and merged.
# Runs inside local_slurm.sh, which starts the Slurm it submits to.
# Usage: sweep_through_slurm.sh ROOMEVAC SWEEP_FILE WORK_DIR [PER_TASK]
set -euo pipefail
roomevac="$1"
sweep="$2"
work="$3"
per_task="${4:-2}"
rm -rf "$work"
mkdir -p "$work"

"$roomevac" sweep run "$sweep" --out "$work/local" >"$work/local.out" 2>&1 || { cat "$work/local.out"; exit 1; }
"$roomevac" sweep slurm "$sweep" --out "$work/slurm" --per-task "$per_task" >"$work/slurm.out"
cat "$work/slurm.out"
start=$(date +%s.%N)
sbatch --wait "$work/slurm/sweep.sbatch"
end=$(date +%s.%N)
echo "array ran in $(python3 -c "print(round($end - $start, 1))") s"
"$roomevac" sweep merge "$work/slurm"
for file in sweep.csv sweep.json sweep.png; do
  cmp "$work/local/$file" "$work/slurm/$file"
done
for variant in "$work/local/variants/"*; do
  diff -r "$variant/results" "$work/slurm/variants/$(basename "$variant")/results"
done
echo "Slurm and local sweeps agree"
