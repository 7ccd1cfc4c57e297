#!/usr/bin/env bash
# Fuzzing run: damages the project's fixtures and the shared corpus with the mutator (quarnmut,
# built beside quarn), runs quarn on each damaged case under a rotating switch set with a time
# limit, and reports each distinct failure once with the input that shows it: a crash by a signal,
# a hang, a sanitizer report, memory past the limit, an internal error, or status 4 without the
# reader's own fatal stop. Run number k of seed s makes the same case and switches every time.
# The cases take turns: one damaged source; two to twelve sources of one -g run with units and
# statements moved, nested and renamed between them (with -T and -X among the switch sets); a
# source with INCLUDE chains that cycle or name nothing, a directory or a device; a library
# (-L) or a database (-B) written, damaged in its bits, fields or length and read back; and an
# options file of random switches given with -E.
#
#   tests/fuzz.sh [-t SECONDS] [-n RUNS] [-s SEED] [-j N] [-o DIR] [-i PATH]... [BUILD_DIR]
#
# -t: stop starting runs after that many seconds (default 60); -n: stop after that many runs
# (default: none); -s: the seed (default 1); -j: parallel runs (default 4); -o: where the findings
# and the work files go (default a fresh directory under /tmp); -i: a file or folder of inputs in
# place of tests/fixtures and ../shared/corpus (CORPUS names the corpus; its valid-modern and fpm
# folders are among the inputs); BUILD_DIR defaults to build-san. FUZZ_TIMEOUT is the seconds
# one run may take (default 20), FUZZ_RSS_MB the memory a sanitizer build may hold (default 1024).
# Prints each finding and a summary; the status is 1 with findings. Findings are kept as
# DIR/findings/NNN-KEY/ with the case's files, the commands and the output; DIR/findings.txt
# lists them (an earlier run's findings in DIR are removed first).
set -uo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)

# The switch sets, one per run in turn; the kinds of case, likewise.
switchsets=("" "-g -u -w -f" "-F on" "-Xen -Ten -s -l" "-V ovms" "-V cray" "-7 -a" "-M hpf" "-p")
multisets=("-g -u -w -f" "-g -Xen -Ten" "-g -F on -u -w" "-g -T en -X en -s" "-g -V cray -u")
kinds=(single single single units include library database options units single)

# ---- one run ---------------------------------------------------------------------------------

# The kind, input and switches of run k: prints them tab-separated.
pick() {
  local k=$1 n=${#inputs[@]}
  local h=$(( (k * 2654435761 + seed * 40503) % 4294967296 ))
  local kind=${kinds[$(( (k / ${#switchsets[@]} + k) % ${#kinds[@]} ))]} sw=${switchsets[k % ${#switchsets[@]}]}
  [ "$kind" = units ] && sw=${multisets[k % ${#multisets[@]}]}
  printf '%s\t%s\t%s\n' "$kind" "${inputs[h % n]}" "$sw"
}

# The other inputs of a several-file case of run k: one to eleven, chosen from k.
others() {
  local k=$1 n=${#inputs[@]} i
  local m=$(( 1 + (k * 7 + seed) % (k % 5 == 0 ? 11 : 2) ))
  for ((i = 1; i <= m; i++)); do
    echo "${inputs[$(( (k * 40503 + i * 2654435761 + seed) % 4294967296 % n ))]}"
  done
}

# What went wrong in a run, as one line whose wording is the same for the same fault; empty when
# nothing did. Numbers inside sanitizer texts are dropped, locations kept.
verdict() {
  local rc=$1 out=$2 err=$3 kind=${4:-single} line loc msg
  # The first frame of ours in a sanitizer's stack (printed at the timeout's SIGABRT too).
  local frame
  frame=$(grep -m1 -E '^ *#[0-9]+ 0x[0-9a-f]+ in .*/src/' "$err" |
          sed -E 's/^ *#[0-9]+ 0x[0-9a-f]+ in ([^( ]*).*\/src\/([^:]*).*/\1 (src\/\2)/')
  if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
    echo "hang (no end within ${FUZZ_TIMEOUT} s)${frame:+ in $frame}"
  elif line=$(grep -m1 -h 'hard rss limit\|allocation-size-too-big\|allocator is out of memory\|quarn (fatal).*out of memory' "$err" "$out"); then
    echo "memory past the limit: $(echo "${line#*: }" | sed 's/[0-9][0-9]*/N/g' | cut -c1-120)"
  elif line=$(grep -m1 'runtime error:' "$err"); then
    loc=${line%%: runtime error:*}
    loc=${loc##*/src/}
    # The kind of fault, without the values it met (the text before their ':').
    msg=$(echo "${line#*runtime error: }" | sed "s/:.*//; s/ 0x[0-9a-f]*//g; s/'[^']*'/T/g" | cut -c1-80)
    echo "runtime error at src/${loc%:*}: $msg"
  elif line=$(grep -m1 '^SUMMARY: .*Sanitizer' "$err"); then
    line=$(echo "$line" | sed -E 's/^SUMMARY: //; s| /[^ ]*/src/| src/|; s/:[0-9]+( in )/\1/; s/\(.*//; s/[0-9]+ (byte|alloc)/N \1/g')
    case "$line" in
      *src/*) echo "$line" ;;
      *) echo "$(echo "$line" | cut -d' ' -f1-2)${frame:+ in $frame}" ;; # outside our code: where we were
    esac
  elif [ "$rc" -gt 128 ]; then
    echo "killed by signal $((rc - 128))"
  elif line=$(grep -m1 -h 'internal error in routine' "$out" "$err"); then
    echo "internal error in routine ${line##*routine }"
  elif [ "$rc" -ge 4 ] && ! grep -q 'Analysis terminated\.' "$out" "$err" &&
       ! { [ "$kind" = library ] || [ "$kind" = database ] || [ "$kind" = options ]; } ; then
    line=$(grep -m1 -h 'quarn (fatal)' "$err" "$out" | sed 's/[0-9][0-9]*/N/g' | cut -c1-120)
    echo "status $rc${line:+: $line}"
  elif [ "$rc" -ge 4 ] && ! grep -q "quarn (fatal)\|^can't open " "$out" "$err"; then
    # A damaged library, database or options file may stop the run, with its fatal message (a
    # source that cannot be opened while the file list is scanned stops it too).
    echo "status $rc without a fatal message"
  fi
}

# Runs quarn in the case's directory with the words given; its output goes to the files named
# after step ($1).
runq() {
  local step=$1
  shift
  (cd "$casedir" && TMPDIR="$casedir/tmp" DAVAZARED="$home" NODEFQXRCFG=1 LC_ALL=C \
     ASAN_OPTIONS="handle_abort=1:detect_leaks=1:hard_rss_limit_mb=$FUZZ_RSS_MB:quarantine_size_mb=16" \
     UBSAN_OPTIONS="print_stacktrace=1" \
     timeout -s ABRT -k 10 "$FUZZ_TIMEOUT" "$bin" "$@" >"$step.out" 2>"$step.err" </dev/null)
  rcs+=("$?")
  steps+=("$step")
  printf 'quarn %s\n' "$*" >>"$casedir/command"
}

# The case of run k in $casedir: its files, and the runs of quarn on them.
makecase() {
  local k=$1 kind=$2 input=$3 switches=$4 s=$((seed * 1000003 + k))
  local base=${input##*/} dir
  dir=$(dirname "$input")
  case "$kind" in
    single)
      "$mutator" "$s" "$input" "$casedir/$base" || return 1
      # shellcheck disable=SC2086
      runq run $switches -I "$dir" "$base" ;;
    units)
      local files=("$input") f names=()
      mapfile -t more < <(others "$k")
      for f in "${more[@]}"; do
        case " ${names[*]} " in *" ${f##*/} "*) continue ;; esac
        [ "${f##*/}" = "$base" ] || { files+=("$f"); names+=("${f##*/}"); }
      done
      "$mutator" -units "$s" "$casedir" "${files[@]}" || return 1
      local bases=()
      for f in "${files[@]}"; do bases+=("${f##*/}"); done
      # shellcheck disable=SC2086
      runq run $switches -I "$dir" "${bases[@]}" ;;
    include)
      "$mutator" -include "$s" "$input" "$casedir" || return 1
      # shellcheck disable=SC2086
      runq run $switches -I "$dir" "$base" ;;
    library)
      cp "$input" "$casedir/$base"
      runq write -L zz.lbt -I "$dir" "$base"
      [ -f "$casedir/zz.lbt" ] || return 0
      "$mutator" -bytes "$s" "$casedir/zz.lbt" || return 1
      "$mutator" "$s" "$input" "$casedir/$base" || return 1
      if [ $((k % 2)) -eq 0 ]; then runq read -g -u -I "$dir" "$base" zz.lbt
      else runq read -L zz.lbt -I "$dir" "$base"; fi ;;
    database)
      cp "$input" "$casedir/$base"
      runq write -g -B zz.qdb -I "$dir" "$base"
      [ -f "$casedir/zz.qdb" ] || return 0
      "$mutator" -bytes "$s" "$casedir/zz.qdb" || return 1
      case $((k % 3)) in
        0) runq read -Xen -Ten zz.qdb ;;
        1) runq read -g -M libcom -I "$dir" "$base" zz.qdb ;;
        *) runq read -g -B zz2.qdb -I "$dir" "$base" zz.qdb ;;
      esac ;;
    options)
      "$mutator" "$s" "$input" "$casedir/$base" || return 1
      "$mutator" -options "$s" "$casedir/o.opt" || return 1
      "$mutator" -options "$((s + 1))" "$casedir/zzopt1" || return 1
      # shellcheck disable=SC2086
      runq run -E o.opt $switches -I "$dir" "$base" ;;
  esac
}

# Runs k's case in the worker's directory; a first finding of its kind is kept.
onerun() {
  local k=$1 wdir=$2 kind input switches
  IFS=$'\t' read -r kind input switches < <(pick "$k")
  casedir="$wdir/run"
  rm -rf "$casedir" && mkdir -p "$casedir/tmp"
  rcs=() steps=()
  makecase "$k" "$kind" "$input" "$switches" || return
  local i what=""
  for i in "${!steps[@]}"; do
    what=$(verdict "${rcs[$i]}" "$casedir/${steps[$i]}.out" "$casedir/${steps[$i]}.err" "$kind")
    [ -z "$what" ] || break
  done
  [ -n "$what" ] || return 0
  local key
  key=$(printf '%s' "$what" | md5sum | cut -c1-12)
  # mkdir is atomic: of parallel runs with the same finding one keeps it.
  mkdir "$outdir/seen/$key" 2>/dev/null || return 0
  local n
  n=$(ls "$outdir/findings" | wc -l)
  local keep
  keep="$outdir/findings/$(printf '%03d' "$n")-$key"
  mkdir -p "$keep"
  find "$casedir" -maxdepth 1 -type f -exec cp {} "$keep/" \;
  local cmd
  cmd=$(sed "s|^quarn |quarn |" "$casedir/command" | paste -sd';' | sed 's/;/; /g')
  printf 'FINDING %s\n    (in %s) %s\n    (seed %s, run %s, %s case from %s)\n' "$what" "$keep" "$cmd" "$seed" "$k" \
    "$kind" "$input" | tee -a "$outdir/findings.txt"
}

# One worker: runs w, w + j, w + 2j ... until the time or the run count is out.
worker() {
  local w=$1 k=$1 done=0 wdir="$outdir/work/$1"
  mkdir -p "$wdir"
  while [ "$(date +%s)" -lt "$deadline" ] && { [ "$maxruns" -eq 0 ] || [ "$k" -lt "$maxruns" ]; }; do
    onerun "$k" "$wdir"
    done=$((done + 1))
    k=$((k + jobs))
  done
  echo "$done" >"$wdir/count"
}

# ---- the options and the inputs --------------------------------------------------------------

seconds=60 maxruns=0 seed=1 jobs=4 outdir="" build=build-san given=()
while [ $# -gt 0 ]; do
  case "$1" in
    -t) shift; seconds=$1 ;;
    -n) shift; maxruns=$1 ;;
    -s) shift; seed=$1 ;;
    -j) shift; jobs=$1 ;;
    -o) shift; outdir=$1 ;;
    -i) shift; given+=("$(cd "$(dirname "$1")" && pwd)/$(basename "$1")") ;;
    -h|--help) sed -n '2,/^set /p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) build=$1 ;;
  esac
  shift
done
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
bin="$build/quarn" home="$build/home" mutator="$build/quarnmut"
export FUZZ_TIMEOUT=${FUZZ_TIMEOUT:-20} FUZZ_RSS_MB=${FUZZ_RSS_MB:-1024}
[ -x "$bin" ] || { echo "fuzz: no quarn in $build"; exit 2; }
[ -x "$mutator" ] || { echo "fuzz: no quarnmut in $build (it is built with the tests)"; exit 2; }
[ -n "$outdir" ] || outdir=$(mktemp -d /tmp/quarnfuzz.XXXXXX)
# The findings of an earlier run in the same place would hide the same faults found again.
rm -rf "$outdir/findings" "$outdir/seen" "$outdir/work" "$outdir/findings.txt"
mkdir -p "$outdir/findings" "$outdir/seen" "$outdir/work"
: >"$outdir/findings.txt"

corpus=${CORPUS:-$repo/../shared/corpus}
[ ${#given[@]} -gt 0 ] || given=("$repo/tests/fixtures" "$corpus")
mapfile -t inputs < <(find "${given[@]}" -type f 2>/dev/null | grep -E '\.(f|F|f90|F90|for|f77)$' | sort)
[ ${#inputs[@]} -gt 0 ] || { echo "fuzz: no inputs in ${given[*]}"; exit 2; }

deadline=$(( $(date +%s) + seconds ))
limit="${seconds} s"
[ "$maxruns" -gt 0 ] && limit="$limit or $maxruns runs"
echo "fuzz: seed $seed, ${#inputs[@]} inputs, $jobs jobs, $limit, $bin; findings in $outdir"
for ((w = 0; w < jobs; w++)); do worker "$w" & done
wait
runs=$(cat "$outdir"/work/*/count 2>/dev/null | awk '{ s += $1 } END { print s + 0 }')
found=$(ls "$outdir/findings" | wc -l)
echo "fuzz: $runs runs, $found findings"
[ "$found" -eq 0 ]
