#!/usr/bin/env bash
# Checks that the program scripts/run.sh builds is optimised even when its
# folder was configured before with the test command's flags: configures a
# throw-away folder as the test command does, then as the run command does,
# and reads every compile line of the deliverables (ninja -t commands, nothing
# is compiled). Fails when one of them lacks -O2, carries another -O after it
# or a sanitizer.
# Usage: scripts/check-run-flags.sh
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
command -v ninja >/dev/null || { echo "check-run-flags: ninja is needed" >&2; exit 1; }
WORK="$(mktemp -d "${TMPDIR:-/tmp}/harvane-run-flags.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

# As the test command leaves it, with what a configuration by hand may add:
# flags of its own and the AddressSanitizer.
COMPILER=()
command -v clang++ >/dev/null && COMPILER=(-DCMAKE_CXX_COMPILER="$(command -v clang++)")
cmake -S "$ROOT" -B "$WORK" -G Ninja "${COMPILER[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O0 -g0 -DNDEBUG" -DCMAKE_CXX_FLAGS="-O0" -DHARVANE_SANITIZE=address \
  -DHARVANE_TESTS=OFF -DHARVANE_BENCH=OFF >/dev/null
bash "$ROOT/scripts/configure-run.sh" "$WORK"

ninja -C "$WORK" -t commands deliverables | grep -E -- ' -c [^ ]+\.(cpp|cxx|cc)( |$)' >"$WORK/compile-lines" || true
total="$(wc -l <"$WORK/compile-lines")"
if [ "$total" -eq 0 ]; then
  echo "check-run-flags: no compile line of the deliverables found" >&2
  exit 1
fi
# Every optimisation flag of a line, the last one wins: it must be -O2; and
# no sanitizer.
awk '{ last = ""; san = 0; for (i = 1; i <= NF; ++i) { if ($i ~ /^-O/) last = $i; if ($i ~ /^-fsanitize/) san = 1 }
       if (last != "-O2" || san) print }' \
  "$WORK/compile-lines" >"$WORK/not-optimised"
bad="$(wc -l <"$WORK/not-optimised")"
if [ "$bad" -ne 0 ]; then
  echo "check-run-flags: $bad of $total compile lines of the run command's build are not at -O2 without a sanitizer, the first:" >&2
  sed -n 1p "$WORK/not-optimised" >&2
  exit 1
fi
echo "check-run-flags: the run command builds all $total compile lines of the deliverables at -O2"
