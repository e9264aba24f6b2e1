#!/bin/bash
# Builds every fuzz target with clang and libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer (in build-fuzz/) and runs each for SECONDS on a
# working copy of its seed corpus, JOBS targets at a time under nice, then
# prints each target's executions, seconds run and findings (the files it left:
# crash-, leak-, oom-, timeout-, slow-unit-).
#   fuzz/run.sh SECONDS [target...]      (targets without "fuzz_"; default all)
# Environment: JOBS (default 2), BUILD_JOBS (default 3), BUILD (default
# build-fuzz), WORK (default /tmp/harvane-fuzz: corpora, logs, crash files),
# RSS (each run's memory limit in MB, default 2048), SKIP_BUILD (1: run the
# targets as they are already built in BUILD).
set -eu
[ $# -ge 1 ] || { echo "usage: $0 SECONDS [target...]" >&2; exit 2; }
seconds=$1
shift
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-fuzz}
work=${WORK:-/tmp/harvane-fuzz}
jobs=${JOBS:-2}
rss=${RSS:-2048}
if [ $# -eq 0 ]; then
  set -- $(sed -n '/^foreach(target/,/)$/p' "$root/fuzz/CMakeLists.txt" | tr -d '()' |
           sed 's/foreach//; s/target//') print_image_xml
fi

if [ "${SKIP_BUILD:-0}" != 1 ]; then
  [ -f "$build/build.ninja" ] ||
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DHARVANE_FUZZ=ON -DHARVANE_TESTS=OFF \
      -DHARVANE_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g"
  targets=""
  for t in "$@"; do targets="$targets fuzz_$t"; done
  nice -n 19 cmake --build "$build" -j "${BUILD_JOBS:-3}" --target $targets
fi

run_one() {
  t=$1
  mkdir -p "$work/corpus/$t" "$work/crashes/$t"
  [ -d "$root/fuzz/corpus/$t" ] && cp -n "$root/fuzz/corpus/$t"/* "$work/corpus/$t/" 2>/dev/null || true
  start=$(date +%s)
  (cd "$work/crashes/$t" &&
   ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=0 UBSAN_OPTIONS=print_stacktrace=1 \
   QT_QPA_PLATFORM=offscreen nice -n 19 "$build/bin/fuzz_$t" "$work/corpus/$t" \
     -max_total_time="$seconds" -rss_limit_mb="$rss" -max_len=4096 -timeout=25 -print_final_stats=1 \
     >"$work/$t.log" 2>&1) || true
  echo $(($(date +%s) - start)) >"$work/$t.seconds"
}

mkdir -p "$work"
running=0
for t in "$@"; do
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n 2>/dev/null || wait
    running=$((running - 1))
  fi
done
wait

printf '%-20s %14s %8s  %s\n' target executions seconds findings
for t in "$@"; do
  log=$work/$t.log
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  secs=$(cat "$work/$t.seconds" 2>/dev/null || true)
  found=$(ls "$work/crashes/$t" 2>/dev/null | tr '\n' ' ')
  printf '%-20s %14s %8s  %s\n' "$t" "${execs:-?}" "${secs:-?}" "${found:-none}"
done
