#!/usr/bin/env bash
# Builds quarn in release mode, writes a synthetic program of about a million lines and reports
# the lines per second and peak memory of one run over it (and over a tenth of it, to show that
# memory does not grow with the number of files).
set -euo pipefail
cd "$(dirname "$0")/.."
lines=${1:-1000000}
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DQUARN_TESTS=OFF >/dev/null
cmake --build build-release -j"$(nproc)" >/dev/null
measure() { # files lines
  local out=bench/out/src-$1
  rm -rf "$out"
  python3 bench/genfortran.py --lines "$2" --files "$1" --out "$out" >/dev/null
  local n
  n=$(cat "$out"/* | wc -l)
  local t0 t1 rss
  t0=$(date +%s.%N)
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f '%M' -o bench/out/rss env DAVAZARED=build-release/home NODEFQXRCFG=1 \
      build-release/quarn "$out"/* >/dev/null 2>&1 || true
    rss=$(tail -n 1 bench/out/rss)
  else
    env DAVAZARED=build-release/home NODEFQXRCFG=1 build-release/quarn "$out"/* >/dev/null 2>&1 || true
    rss="?"
  fi
  t1=$(date +%s.%N)
  awk -v n="$n" -v f="$1" -v a="$t0" -v b="$t1" -v r="$rss" \
    'BEGIN { s = b - a; printf "%8d lines in %4d files: %6.2f s, %9.0f lines/s, peak %s KiB\n", n, f, s, n / s, r }'
}
mkdir -p bench/out
measure 20 $((lines / 10))
measure 200 "$lines"
