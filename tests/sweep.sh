#!/usr/bin/env bash
# Robustness sweep: runs quarn with the full check (-g -u -w -f) and with the listings
# (-Xen -Ten -s -l) over the shared third-party corpus (the BLAS file by file and all together,
# MINPACK, the valid programs of corpus/valid), over the shared cases (the small programs of known
# faults) and over the project's own fixtures, under the default and every -V dialect: under the
# default each file alone, the fixtures also in the other source form; under a -V dialect the
# files of one fixture or case folder together (the valid programs under the default only). A run
# is a finding when it is killed by a signal, hangs, reports a sanitizer fault or an internal
# error, or ends with status 4 (a case, or a fixture in the other source form, may end with the
# reader's own fatal stop); on the BLAS any ERROR message is one (but for a file alone the others'
# routines it misses), on MINPACK any ERROR but an unrecognised statement (28, 616).
#
#   tests/sweep.sh [--quick] [-j N] [-v] [BUILD_DIR]
#
# --quick: only the corpus and sweep fixtures and the cases, no BLAS file alone, no valid program,
# no other source form, and under a -V dialect only the full check (about 600 runs).
# -v lists every run. BUILD_DIR defaults to build (its quarn and home); CORPUS names the shared
# corpus folder (default ../shared/corpus beside the repository), CASES the shared cases (default
# ../shared/cases), SWEEP_TIMEOUT the seconds a run may take (default 60). Prints one line a
# finding and a summary; the status is 1 with findings.
set -uo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)

# One run, given as a job line: group TAB switches TAB files TAB the files as shown. Prints
# "ok ..." or "FINDING ...".
if [ "${1:-}" = "--one" ]; then
  IFS=$'\t' read -r group switches files shown <<<"$2"
  work=$(mktemp -d)
  # shellcheck disable=SC2086
  (cd "$work" && DAVAZARED="$SWEEP_HOME" NODEFQXRCFG=1 LC_ALL=C timeout "$SWEEP_TIMEOUT" \
     "$SWEEP_BIN" $switches $files >out 2>err </dev/null)
  rc=$?
  what=""
  if [ "$rc" -eq 124 ]; then what="hang (no end within ${SWEEP_TIMEOUT} s)"
  elif [ "$rc" -ge 128 ]; then what="killed by signal $((rc - 128))"
  # Standard error only: a listing echoes source lines that may hold the words.
  elif grep -q "Sanitizer\|runtime error:" "$work/err"; then what="sanitizer report"
  elif grep -q "internal error in routine" "$work/err" "$work/out"; then what="internal error"
  # The reader's own fatal stop is the answer to a shared case, and to a free-form fixture read
  # as fixed form whose lines pass column 72.
  elif [ "$rc" -ge 4 ] && ! { { [ "$group" = case ] || [[ "$switches" == *"-R fixed"* ]]; } &&
                               grep -q 'Analysis terminated\.' "$work/out" "$work/err"; }; then
    what="status $rc"
  else
    case "$group" in
      # A dialect without the double-complex intrinsics (DIMAG, DCONJG, DCMPLX), or ANSI77
      # without LEN_TRIM, HUGE and EPSILON, rightly reports them (158), and with -g the functions
      # of those names called and defined nowhere (129).
      # A file alone rightly misses the routines of the others (129, 130).
      blas*) bad=$(grep -o "ERROR #[0-9]*" "$work/out" | sort -u | tr '\n' ' ')
             case "$switches" in *-V*) bad=${bad//ERROR #158 /} && bad=${bad//ERROR #129 /} ;; esac
             [ "$group" = blas-file ] && bad=${bad//ERROR #129 /} && bad=${bad//ERROR #130 /} ;;
      minpack) bad=$(grep -o "ERROR #[0-9]*" "$work/out" | grep -v "#28$\|#616$" | sort -u | tr '\n' ' ')
               case "$switches" in *-V*) bad=${bad//ERROR #158 /} && bad=${bad//ERROR #129 /} ;; esac ;;
      *) bad="" ;;
    esac
    [ -n "$bad" ] && what="messages on valid code: $bad"
  fi
  # One write a run, so that the lines of parallel runs do not mix.
  if [ -n "$what" ]; then
    detail=$( (grep -h -m3 "Sanitizer\|runtime error:" "$work/err"; grep -h -m1 "internal error in" "$work/err" "$work/out") |
             sed 's/^/    /')
    printf 'FINDING [%s] quarn %s %s: %s\n%s' "$group" "$switches" "$shown" "$what" "${detail:+$detail
}"
  else
    printf 'ok [%s] quarn %s %s\n' "$group" "$switches" "$shown"
  fi
  rm -rf "$work"
  exit 0
fi

quick=0 jobs=4 verbose=0 build=build
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) quick=1 ;;
    -j) shift; jobs=$1 ;;
    -v) verbose=1 ;;
    *) build=$1 ;;
  esac
  shift
done
case "$build" in /*) ;; *) build="$repo/$build" ;; esac
export SWEEP_BIN="$build/quarn" SWEEP_HOME="$build/home" SWEEP_TIMEOUT=${SWEEP_TIMEOUT:-60}
corpus=$(cd "${CORPUS:-$repo/../shared/corpus}" 2>/dev/null && pwd) || corpus=${CORPUS:-$repo/../shared/corpus}
[ -x "$SWEEP_BIN" ] || { echo "sweep: no quarn in $build"; exit 2; }

# The -V names as the driver's dialect table gives them, after the default (no -V).
dialects=("" $(sed -n 's/^ *{0x[0-9a-fA-F]*, *"\([a-z0-9]*\)".*/\1/p' "$repo/src/base/dialects.cpp"))
switchsets=("-g -u -w -f" "-Xen -Ten -s -l")

joblist=$(mktemp)
trap 'rm -f "$joblist"' EXIT
# group, switches, files, and how to show them (the files themselves by default)
add() { printf '%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "${4:-$3}" >>"$joblist"; }

# Each file of the project's fixture folders, in its own form and in the other one.
otherform() { case "$1" in *.f90|*.F90) echo "-R fixed" ;; *) echo "-R free" ;; esac; }
fixtures() {
  if [ "$quick" = 1 ]; then find "$repo/tests/fixtures/corpus" "$repo/tests/fixtures/sweep" -type f
  else find "$repo/tests/fixtures" -type f -name '*.[fF]*'
  fi | grep -E '\.(f|F|f90|F90|for|f77)$' | sort
}
mapfile -t fixfiles < <(fixtures)
blasfiles=()
[ -d "$corpus/blas" ] && mapfile -t blasfiles < <(find "$corpus/blas" -name '*.f' -o -name '*.f90' | sort)
minpack="$corpus/minpack/src/minpack.f90"
[ -f "$minpack" ] || minpack=""
fortran() { find "$@" -type f 2>/dev/null | grep -E '\.(f|F|f90|F90|for|f77)$' | sort; }
validfiles=()
[ "$quick" = 1 ] || mapfile -t validfiles < <(fortran "$corpus/valid")
cases=$(cd "${CASES:-$repo/../shared/cases}" 2>/dev/null && pwd) || cases=${CASES:-$repo/../shared/cases}
mapfile -t casefiles < <(fortran "$cases")
mapfile -t casefolders < <(printf '%s\n' "${casefiles[@]}" | xargs -r -n1 dirname | sort -u)

# Under the default dialect every file runs alone, the fixtures in both forms; under each -V
# dialect the files of one fixture folder run together. The whole BLAS and MINPACK run under all.
mapfile -t folders < <(printf '%s\n' "${fixfiles[@]}" | xargs -r -n1 dirname | sort -u)
for d in "${dialects[@]}"; do
  v=${d:+-V $d}
  for s in "${switchsets[@]}"; do
    [ "$quick" = 1 ] && [ "$s" != "${switchsets[0]}" ] && [ -n "$d" ] && continue
    if [ -z "$d" ]; then
      for f in "${fixfiles[@]}"; do
        add fixture "$s" "$f"
        # The other source form reads the file as garbage: robustness only.
        [ "$quick" = 1 ] || add fixture "$s $(otherform "$f")" "$f"
      done
      [ "$quick" = 1 ] || for f in "${blasfiles[@]}"; do add blas-file "$s" "$f"; done
      for f in "${validfiles[@]}"; do add valid "$s" "$f"; done
      for f in "${casefiles[@]}"; do add case "$s" "$f"; done
    else
      for dir in "${folders[@]}"; do
        mapfile -t inside < <(printf '%s\n' "${fixfiles[@]}" | grep "^$dir/[^/]*$")
        add fixture "$s $v" "${inside[*]}" "$dir/* (${#inside[@]} files)"
      done
      for dir in "${casefolders[@]}"; do
        mapfile -t inside < <(printf '%s\n' "${casefiles[@]}" | grep "^$dir/[^/]*$")
        add case "$s $v" "${inside[*]}" "$dir/* (${#inside[@]} files)"
      done
    fi
    [ ${#blasfiles[@]} -gt 0 ] && add blas "$s $v" "${blasfiles[*]}" "$corpus/blas/* (${#blasfiles[@]} files)"
    if [ -n "$minpack" ]; then
      add minpack "$s $v" "$minpack"
      add minpack-capi "$s $v" "$minpack $(dirname "$minpack")/minpack_capi.f90"
    fi
  done
done
[ ${#blasfiles[@]} -gt 0 ] || echo "sweep: no BLAS in $corpus (set CORPUS)"
[ ${#casefiles[@]} -gt 0 ] || echo "sweep: no cases in $cases (set CASES)"

runs=$(wc -l <"$joblist")
echo "sweep: $runs runs of $SWEEP_BIN, ${#fixfiles[@]} fixtures, ${#blasfiles[@]} BLAS files${minpack:+, MINPACK}," \
     "${#validfiles[@]} valid programs, ${#casefiles[@]} cases," \
     "dialects: default ${dialects[*]:1}"
# Findings are printed as they come (every run with -v).
results=$(mktemp)
trap 'rm -f "$joblist" "$results"' EXIT
xargs -d '\n' -P "$jobs" -n 1 "$0" --one <"$joblist" | tee "$results" | { [ "$verbose" = 1 ] && cat || grep -v '^ok'; }
findings=$(grep -c '^FINDING' "$results")
echo "sweep: $(grep -c '^ok\|^FINDING' "$results") of $runs runs, $findings findings"
[ "$findings" -eq 0 ]
