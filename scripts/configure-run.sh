#!/usr/bin/env bash
# Configures the folder of the program users run (scripts/run.sh) with the
# optimised flags, whatever configured that folder before: the build type and
# its flags are given on every call, so a cache left by the test command's
# flags (-O0, no debug information) or by a build by hand never stays.
# Usage: scripts/configure-run.sh BUILD_FOLDER
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$1"

GEN=()
command -v ninja >/dev/null && GEN=(-G Ninja)
# Without the tests and benchmarks: only the deliverables are built there.
cmake -S "$ROOT" -B "$BUILD" "${GEN[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g -DNDEBUG" -DCMAKE_CXX_FLAGS="" \
  -DHARVANE_SANITIZE= -DHARVANE_FUZZ=OFF -DHARVANE_TESTS=OFF -DHARVANE_BENCH=OFF >/dev/null
