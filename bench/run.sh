#!/usr/bin/env bash
# Times quarn against the peer checker ftnchek on what users run: the BLAS copied under distinct
# names into a program of about BENCH_LINES lines (and a tenth of it, to show that memory does not
# grow with the number of files), and the fixed-form synthetic program of bench/genfortran.py (and
# a tenth of it). Builds its own release binary; the inputs go to bench/out.
# Overrides: BLAS_DIR (the BLAS sources), BENCH_LINES, BENCH_RUNS, FTNCHEK (the peer's binary).
set -euo pipefail
cd "$(dirname "$0")/.."
blas=${BLAS_DIR:-../shared/corpus/blas}
lines=${BENCH_LINES:-500000}
build=build-release
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUARN_TESTS=OFF >/dev/null
cmake --build "$build" -j4 >/dev/null
out=bench/out
rm -rf "$out"
mkdir -p "$out"
copies=$(python3 bench/copyblas.py --src "$blas" --lines "$lines" --out "$out/blas")
tenth=$(( (copies + 5) / 10 ))
python3 bench/copyblas.py --src "$blas" --copies "$tenth" --out "$out/blas-tenth" >/dev/null
python3 bench/genfortran.py --fixed --lines "$lines" --files 100 --out "$out/synth" >/dev/null
python3 bench/genfortran.py --fixed --lines $((lines / 10)) --files 10 --out "$out/synth-tenth" >/dev/null
peer=()
ftnchek=${FTNCHEK:-$(command -v ftnchek || true)}
if [ -n "$ftnchek" ] && [ -x "$ftnchek" ]; then
  peer=(--ftnchek "$ftnchek")
  echo "peer: $ftnchek ($("$ftnchek" -version 2>&1 | head -n 1))"
else
  echo "peer: ftnchek is not installed (or set FTNCHEK): timing quarn alone"
fi
echo "build: release, profile feedback $(grep -q '^QUARN_PGO:BOOL=OFF' "$build/CMakeCache.txt" && echo off || echo on)"
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) cores; $(date -u '+%Y-%m-%d %H:%M UTC')"
python3 bench/measure.py --quarn "$build/quarn" --home "$build/home" --runs "${BENCH_RUNS:-3}" \
  --out "$out" "${peer[@]}" \
  "blas x$copies=$out/blas,blas x$tenth=$out/blas-tenth" \
  "synthetic=$out/synth,synthetic tenth=$out/synth-tenth"
