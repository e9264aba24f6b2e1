#!/usr/bin/env bash
# The wall time from Harvane's start to its drawn log-in window (known by its
# window role, whatever its caption: see paint_wait.c), on a first
# start (a new program folder: the administrator, the demo company and every
# table made) and on later starts of the same folder, under a
# virtual display of its own. Also counts the first start's flushes to the
# disk (fsync, fdatasync) with strace.
#
# Usage: bench/start/start_time.sh [BUILD_FOLDER [LATER_RUNS [FIRST_RUNS]]]
#   (defaults: build, 10, 5). Put `taskset -c N` before it to pin the program.
# Prints one line per start: "first <ms>" or "later <ms>", then "flushes <n>".
# The program folder is a fresh temporary folder on the disk (not in memory)
# for every first start.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="${1:-$ROOT/build}"
case "$BUILD" in /*) ;; *) BUILD="$PWD/$BUILD" ;; esac
LATER="${2:-10}"
FIRSTS="${3:-5}"
PROGRAM="$BUILD/bin/Harvane"
# The log-in window's role (its object name).
ROLE="PasswordDlg"
[ -x "$PROGRAM" ] || { echo "no $PROGRAM: build the target Harvane first" >&2; exit 1; }

WORK="$(mktemp -d -p "${TMPDIR_ON_DISK:-/var/tmp}")"
XPID=""
cleanup() { [ -n "$XPID" ] && kill "$XPID" 2>/dev/null; rm -rf "$WORK"; }
trap cleanup EXIT
cc -O2 -o "$WORK/paint_wait" "$ROOT/bench/start/paint_wait.c" -lX11

# A display of its own: the first free number from 90 on.
for n in $(seq 90 130); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { DISPLAY_NUMBER=$n; break; }
done
Xvfb ":$DISPLAY_NUMBER" -screen 0 1024x700x24 -nolisten tcp >/dev/null 2>&1 &
XPID=$!
export DISPLAY=":$DISPLAY_NUMBER"
for _ in $(seq 1 100); do [ -e "/tmp/.X11-unix/X$DISPLAY_NUMBER" ] && break; sleep 0.05; done
sleep 0.3

export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset HARVANE_PASSWORD
export HARVANE_FIRST_PASSWORD="first$RANDOM" HARVANE_SERVICE_PASSWORD="srv$RANDOM"

fresh() {
  rm -rf "$WORK/home"
  mkdir -p "$WORK/home"
  export HOME="$WORK/home" HARVANE_PROGRAM_FOLDER="$WORK/home/program" HARVANE_CONFIG_DIR="$WORK/home/config"
}

for _ in $(seq 1 "$FIRSTS"); do
  fresh
  echo "first $("$WORK/paint_wait" "$ROLE" 30000 "$PROGRAM")"
done
for _ in $(seq 1 "$LATER"); do
  echo "later $("$WORK/paint_wait" "$ROLE" 30000 "$PROGRAM")"
done
fresh
strace -f -y -o "$WORK/strace.txt" -e trace=fdatasync,fsync "$WORK/paint_wait" "$ROLE" 60000 "$PROGRAM" >/dev/null
echo "flushes $(grep -cE '(fsync|fdatasync)\(' "$WORK/strace.txt")"
[ -z "${SHOW_FLUSHES:-}" ] || grep -oE "(fsync|fdatasync)\\([0-9]+<[^>]*>" "$WORK/strace.txt" | sed "s/^[a-z]*(//" | sort | uniq -c
