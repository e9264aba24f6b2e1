#!/usr/bin/env bash
# The test command: installs what is missing, configures, builds and runs
# every test. Usage: scripts/test.sh [build-folder]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build}"

"$ROOT/scripts/install-deps.sh"

GEN=()
command -v ninja >/dev/null && GEN=(-G Ninja)
JOBS="$(nproc)"

cmake -S "$ROOT" -B "$BUILD" "${GEN[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j "$JOBS"
cd "$BUILD"
ctest --output-on-failure -j "$JOBS"
