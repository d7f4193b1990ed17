#!/usr/bin/env bash
# The whole run as the user waits for it: the program (build/bin/dunmar, offscreen, driven by its
# test hooks) started as the repair run, the file opened, loaded, shown, and the run ended, on a
# file of one line and on one of many lines; beside it, in turn within each repetition, a bare
# process (build/bin/bareread) that does the least a program showing those lines in order must
# do, in one process: it opens the same file with the sqlite3 C API, reads the lines as they are
# stored, makes their texts, sorts them on the keys of the program's line order, sums the
# balance, makes one screenful of rows' shown texts and ends (bench::leastShowWork).
# What the lines add is each side's time on the large file less its time on the one-line file
# (the process's start and end cancel out); the ratio is the program's added time over the bare
# process's, its floor (goal: at most 1.5). Both sides are taken at their quickest of the
# repetitions: the machine's load only adds time, to either side.
#
#   bench/whole_run.sh [--quick] [--lines N] [--reps N]
# --quick (or DUNMAR_BENCH_QUICK=1): 10,000 lines, one repetition. Fails only when a run does not
# end as it should (the program's end message missing, a script action that could not be done, a
# non-zero exit), never on a time.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
# scripts/bench may name another build folder, relative to the checkout or absolute
build="${DUNMAR_BENCH_BUILD:-build}"
[[ $build == /* ]] || build="$here/$build"
bin="$build/bin"
lines=100000
reps=5
if [[ -n ${DUNMAR_BENCH_QUICK:-} ]]; then
  lines=10000
  reps=1
fi
while (($#)); do
  case $1 in
    --quick) lines=10000; reps=1 ;;
    --lines) lines=$2; shift ;;
    --reps) reps=$2; shift ;;
    *) ;;   # the arguments of the other benchmarks
  esac
  shift
done
for p in dunmar bareread; do
  if [[ ! -x $bin/$p ]]; then
    echo "whole_run: $bin/$p is not built" >&2
    exit 1
  fi
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work"/{prog,sys,log,tmp,home,data}
"$bin/bareread" make 1 "$work/data/small.cfx" || { echo "whole_run: cannot build the one-line file" >&2; exit 1; }
"$bin/bareread" make "$lines" "$work/data/large.cfx" || { echo "whole_run: cannot build the $lines-line file" >&2; exit 1; }

now() { date +%s%N; }

# One repair run on a fresh copy of the file (the run may write to it); prints its milliseconds.
program_run() {
  local src=$1 cfx="$work/tmp/run.cfx" log="$work/messages.txt"
  cp "$src" "$cfx"
  rm -f "$log"
  printf 'first: open %s\n' "$cfx" >"$work/script.txt"
  local t0 t1
  t0=$(now)
  env QT_QPA_PLATFORM=offscreen DUNMAR_PROGRAM_DIR="$work/prog" DUNMAR_SYSTEM_DIR="$work/sys" \
    DUNMAR_LOG_DIR="$work/log" TMPDIR="$work/tmp" HOME="$work/home" \
    DUNMAR_TEST_SCRIPT="$work/script.txt" DUNMAR_MESSAGE_LOG="$log" \
    "$bin/dunmar" >"$work/out.txt" 2>&1
  local rc=$?
  t1=$(now)
  if ((rc != 0)) || ! grep -q 'תיקון הקובץ הסתיים בהצלחה' "$log" 2>/dev/null \
     || grep -q 'script: cannot' "$log" 2>/dev/null; then
    echo "whole_run: ERROR the repair run of $(basename "$src") did not end as it should (exit $rc)" >&2
    cat "$log" "$work/out.txt" >&2 2>/dev/null
    return 1
  fi
  echo $(((t1 - t0) / 1000))
}

# One bare process on the file; prints its milliseconds.
bare_run() {
  local src=$1 t0 t1 n
  t0=$(now)
  n=$("$bin/bareread" read "$src") || { echo "whole_run: ERROR the bare read of $(basename "$src") failed" >&2; return 1; }
  t1=$(now)
  echo $(((t1 - t0) / 1000))
}

quickest() { sort -n | head -1; }

ps=() pl=() bs=() bl=()
for ((i = 0; i < reps; ++i)); do
  ps+=("$(program_run "$work/data/small.cfx")") || exit 1
  pl+=("$(program_run "$work/data/large.cfx")") || exit 1
  bs+=("$(bare_run "$work/data/small.cfx")") || exit 1
  bl+=("$(bare_run "$work/data/large.cfx")") || exit 1
done
q() { printf '%s\n' "$@" | quickest; }
awk -v lines="$lines" -v reps="$reps" -v ps="$(q "${ps[@]}")" -v pl="$(q "${pl[@]}")" \
    -v bs="$(q "${bs[@]}")" -v bl="$(q "${bl[@]}")" 'BEGIN {
  pa = (pl - ps) / 1000; ba = (bl - bs) / 1000
  printf "whole_run: %d lines against 1, %d repetition(s), in ms, each side at its quickest\n", lines, reps
  printf "whole_run: program 1 line %.1f  %d lines %.1f  added %.1f\n", ps / 1000, lines, pl / 1000, pa
  printf "whole_run: floor   1 line %.1f  %d lines %.1f  added %.1f\n", bs / 1000, lines, bl / 1000, ba
  # a side whose large file did not cost more than its small one gives no ratio (noise, "-")
  printf "whole_run: lines=%d program_added_ms=%.1f bare_added_ms=%.1f ratio=%s\n", lines, pa, ba,
         (ba > 0 && pa > 0 ? sprintf("%.2f", pa / ba) : "-")
}'
