#!/usr/bin/env bash
# The run command: installs what is missing, builds, and starts Harvane.
# Usage: scripts/run.sh [password]   (the password is optional; see README)
#
# The program's tables live in $HARVANE_PROGRAM_FOLDER, by default
# $XDG_DATA_HOME/Harvane (~/.local/share/Harvane). On the first start that
# folder is set up with the administrator (operator 1) and a demo company;
# the administrator's first password is taken from $HARVANE_FIRST_PASSWORD
# or asked once.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build"

"$ROOT/scripts/install-deps.sh"

GEN=()
command -v ninja >/dev/null && GEN=(-G Ninja)
cmake -S "$ROOT" -B "$BUILD" "${GEN[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target Harvane

exec "$BUILD/bin/Harvane" "$@"
