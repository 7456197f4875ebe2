#!/usr/bin/env bash
# A small sweep gives, variant by variant, the very files that `evaluate` writes on its own for the
# same room, fire and seed; its merged table agrees with them; a resumed sweep runs only what is lost.
# Usage: sweep_matches_evaluate.sh ROOMEVAC TESTS_DIR WORK_DIR
set -euo pipefail
roomevac="$1"
tests="$2"
work="$3"
rm -rf "$work"
mkdir -p "$work/alone"

cat >"$work/sweep.json" <<JSON
{
  "environment": "$tests/evaluation/open_room.json",
  "fires": [[0, 3], [-2, 1]],
  "closedExits": ["none", [2]],
  "people": ["saved", {"count": 8, "seed": 3, "area": {"min": [-3, 0], "max": [3, 4]}}]
}
JSON
"$roomevac" sweep plan "$work/sweep.json" | grep -q ': 8 runs of'

# A bad axis is refused by name, with exit code 1, before anything is written.
echo "{\"environment\": \"$tests/evaluation/open_room.json\", \"closedExits\": [[1, 2]]}" >"$work/bad.json"
if "$roomevac" sweep run "$work/bad.json" --out "$work/bad" 2>"$work/bad.err"; then
  echo "a sweep that closes every exit ran"
  exit 1
fi
grep -q 'bad.json: closedExits\[0\]: closes every exit' "$work/bad.err"
[ ! -e "$work/bad" ]
"$roomevac" sweep run "$work/sweep.json" --out "$work/sweep" --jobs 3 >"$work/run.out" 2>&1 ||
  { cat "$work/run.out"; exit 1; }

# The same rooms by hand: the saved one, and the saved one without exit 2.
cp "$tests/evaluation/open_room.json" "$work/open.json"
python3 - "$work/open.json" "$work/exit2closed.json" <<'PY'
import json, sys
room = json.load(open(sys.argv[1]))
room["destinations"] = room["destinations"][:1]
json.dump(room, open(sys.argv[2], "w"))
PY
# Variants in plan order: fire (0, 3) then (-2, 1); each with exits all open, then exit 2 closed; each
# with the saved people, then eight placed ones.
fires=(0,3 0,3 0,3 0,3 -2,1 -2,1 -2,1 -2,1)
rooms=(open.json placed exit2closed.json placed open.json placed exit2closed.json placed)
for i in $(seq 0 7); do
  id="$(printf '%04d' $((i + 1)))"
  variant="$work/sweep/variants/$id"
  alone="$work/alone/$id"
  mkdir -p "$alone"
  if [ "${rooms[$i]}" = placed ]; then
    python3 - "$variant/environment.json" <<'PY'
import json, sys
room = json.load(open(sys.argv[1]))
assert len(room["characterData"]) == 8, "eight placed people"
PY
    cp "$variant/environment.json" "$alone/environment.json"
  else
    cp "$work/${rooms[$i]}" "$alone/environment.json"
  fi
  (cd "$alone" && "$roomevac" evaluate environment.json "--fire=${fires[$i]}" --seed 1 --out results >/dev/null 2>&1)
  if ! diff -r "$alone/results" "$variant/results"; then
    echo "variant $id differs from evaluate run on its own"
    exit 1
  fi
done

# The merged table says what each variant's summary says.
python3 - "$work/sweep" <<'PY'
import csv, json, sys
root = sys.argv[1]
rows = list(csv.DictReader(open(f"{root}/sweep.csv")))
assert len(rows) == 8, rows
for row in rows:
    summary = json.load(open(f"{root}/variants/{int(row['variant']):04d}/results/summary.json"))
    run = summary["runResults"][0]
    assert row["status"] == "done", row
    assert int(row["people"]) == summary["people"], row
    assert int(row["people_out"]) == sum(e["count"] for e in run["exits"]), row
    assert abs(float(row["evacuation_time_s"]) - run["evacuationTime"]) < 5e-4, row
    closed = row["closed_exits"] == "exit 2"
    assert (row["exit_2_out"] == "") == closed, row
merged = json.load(open(f"{root}/sweep.json"))
assert merged["done"] == 8 and merged["failed"] == 0, merged
assert [v["value"] for v in merged["axes"]["closedExits"]] == ["none", "exit 2"]
assert all(v["variants"] == 4 for v in merged["axes"]["fires"])
PY

# Lost results are run again, and only they; a second plain run does not overwrite the folder.
cp "$work/sweep/sweep.csv" "$work/before.csv"
rm -rf "$work/sweep/variants/0006/results"
"$roomevac" sweep run "$work/sweep.json" --out "$work/sweep" --resume >"$work/resume.out" 2>&1
grep -q 'ran 1 variant(s)' "$work/resume.out"
grep -q '7 already complete' "$work/resume.out"
cmp "$work/before.csv" "$work/sweep/sweep.csv"
if "$roomevac" sweep run "$work/sweep.json" --out "$work/sweep" >"$work/again.out" 2>&1; then
  echo "a second run without --resume overwrote the sweep"
  exit 1
fi
grep -q 'already holds a sweep' "$work/again.out"
echo "sweep matches evaluate"
