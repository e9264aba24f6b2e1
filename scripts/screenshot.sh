#!/usr/bin/env bash
# Takes a picture of Harvane's main window under a virtual display.
# Usage: scripts/screenshot.sh OUTPUT.png
#
# Uses a fresh program folder and configuration folder in a temporary folder
# (first start with a throw-away administrator password), builds the program
# when needed, starts it logged in, waits, and saves the screen as PNG.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="${1:?usage: scripts/screenshot.sh OUTPUT.png}"
case "$OUT" in /*) ;; *) OUT="$PWD/$OUT" ;; esac
BUILD="$ROOT/build"

if [ ! -x "$BUILD/bin/Harvane" ]; then
  "$ROOT/scripts/install-deps.sh"
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$BUILD" -j 4 --target Harvane
fi

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
PASSWORD="shot$RANDOM"
export HARVANE_PROGRAM_FOLDER="$WORK/program" HARVANE_CONFIG_DIR="$WORK/config"
export HARVANE_FIRST_PASSWORD="$PASSWORD" XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

xvfb-run -a -s "-screen 0 1024x700x24" bash -c '
  "$0" "$1" &
  pid=$!
  sleep 4
  xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "$2"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
' "$BUILD/bin/Harvane" "$PASSWORD" "$OUT"
echo "$OUT"
