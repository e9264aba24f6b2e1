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

# Optimised like the development build but without debug information: the
# test build compiles and links faster and no test needs a debugger.
cmake -S "$ROOT" -B "$BUILD" "${GEN[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g0 -DNDEBUG" >/dev/null
cmake --build "$BUILD" -j "$JOBS"
cd "$BUILD"
ctest --output-on-failure -j "$JOBS"
