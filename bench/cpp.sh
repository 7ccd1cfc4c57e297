#!/usr/bin/env bash
# Times the full check over a program of 200 files (500,000 lines) read directly and through the
# C preprocessor (-p), to show what the preprocessor costs a run: each file is preprocessed once
# a run, several side by side, so the difference is about the preprocessor's own time over the
# files shared among the processors. Uses a built quarn (default build/quarn, or QUARN) and its
# home; the inputs go to bench/out/cpp.
# Overrides: QUARN, QUARN_HOME, BENCH_RUNS (default 5), BENCH_FILES (default 200).
set -euo pipefail
cd "$(dirname "$0")/.."
quarn=${QUARN:-build/quarn}
quarn=$(realpath "$quarn")
home=$(realpath "${QUARN_HOME:-$(dirname "$quarn")/home}")
runs=${BENCH_RUNS:-5}
files=${BENCH_FILES:-200}
out=bench/out/cpp
rm -rf "$out"
mkdir -p "$out"
python3 bench/genfortran.py --fixed --lines $((files * 2500)) --files "$files" --out "$out" >/dev/null
median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
timeone() {
  local t0=$EPOCHREALTIME
  (cd "$out" && DAVAZARED=$home NODEFQXRCFG=1 LC_ALL=C "$quarn" "$@" ./*.f >/dev/null 2>&1) || true
  awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN {printf "%.4f\n", b - a}'
}
plain=(); cpp=()
for ((i = 0; i < runs; i++)); do
  plain+=("$(timeone -g -u -w -f)")
  cpp+=("$(timeone -p -g -u -w -f)")
done
p=$(printf '%s\n' "${plain[@]}" | median)
c=$(printf '%s\n' "${cpp[@]}" | median)
awk -v n="$(ls "$out"/*.f | wc -l)" -v r="$runs" -v p="$p" -v c="$c" 'BEGIN {
  printf "full check of %d files, median of %d runs: %.3f s read directly, %.3f s through the preprocessor (ratio %.2f)\n", n, r, p, c, c / p }'
