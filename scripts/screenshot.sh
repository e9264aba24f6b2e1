#!/usr/bin/env bash
# Takes a picture of Harvane's main window under a virtual display.
# Usage: scripts/screenshot.sh OUTPUT.png
#
# Uses a fresh program folder and configuration folder in a temporary folder
# (first start with throw-away passwords), builds the program when needed,
# starts it logged in (the password through the environment), waits until
# the main window is on the screen and saves the screen as PNG.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="${1:?usage: scripts/screenshot.sh OUTPUT.png}"
case "$OUT" in /*) ;; *) OUT="$PWD/$OUT" ;; esac
BUILD="$ROOT/build"

if [ ! -x "$BUILD/bin/Harvane" ]; then
  "$ROOT/scripts/install-deps.sh"
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  # The program with every library it binds by name (scripts/run.sh).
  cmake --build "$BUILD" -j 4 --target deliverables
fi

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
PASSWORD="shot$RANDOM"
export HARVANE_PROGRAM_FOLDER="$WORK/program" HARVANE_CONFIG_DIR="$WORK/config"
export HARVANE_FIRST_PASSWORD="$PASSWORD" HARVANE_PASSWORD="$PASSWORD"
export HARVANE_SERVICE_PASSWORD="srv$RANDOM" XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

xvfb-run -a -s "-screen 0 1024x700x24" bash -c '
  "$0" &
  pid=$!
  # Wait (at most a minute) until the main window "Harvane" is mapped (the
  # splash window, 592x378, carries the same name and is passed over).
  shown=""
  for _ in $(seq 1 600); do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "Harvane ended before its window appeared" >&2
      exit 1
    fi
    for id in $(xwininfo -root -tree 2>/dev/null | grep "\"Harvane\": (" | grep -v " 592x378+" | awk "{print \$1}"); do
      if xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable"; then
        shown=1
      fi
    done
    [ -n "$shown" ] && break
    sleep 0.1
  done
  if [ -z "$shown" ]; then
    echo "the main window did not appear" >&2
    kill "$pid"
    exit 1
  fi
  # Let the window finish painting its first frame.
  sleep 0.5
  xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "$1"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
' "$BUILD/bin/Harvane" "$OUT"
echo "$OUT"
