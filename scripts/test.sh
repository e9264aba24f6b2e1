#!/usr/bin/env bash
# The test command: installs what is missing, configures, builds and runs
# every test, the host-layer cases on SQLite and on a PostgreSQL server of
# its own. Usage: scripts/test.sh [build-folder]
# HARVANE_TEST_JOBS sets the number of parallel jobs (default: every core;
# the tests run two parts per job).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build}"

"$ROOT/scripts/install-deps.sh"

GEN=()
command -v ninja >/dev/null && GEN=(-G Ninja)
JOBS="${HARVANE_TEST_JOBS:-$(nproc)}"

# The compiler is clang, unless CXX names one: the test programs, built at
# -O0, are most of the build, and clang compiles them in half the time GCC
# takes. Both compile the whole tree without a warning. A folder configured
# before with another compiler is configured anew.
#
# Without debug information (no test needs a debugger), and the libraries
# without optimisation under clang: they compile in two thirds of the time
# -O1 takes and the tests run about as fast (4 % slower on two cores).
# Under another compiler they stay at -O1 (built by GCC at -O0, a library
# bound by name stayed loaded after its handle was freed, which a test
# checks).
# Every result is the same at every level: no -ffast-math, and without
# -march the x86-64 code has no fused multiply-add for an optimisation level
# to form, so floating point rounds alike. The development build and the
# benchmarks stay at -O2 with the system's compiler (bench/README.md): they
# are measured in a folder of their own (the benchmarks built here only show
# that they still compile).
COMPILER=()
OPTIMIZE=-O1
if [ -z "${CXX:-}" ] && command -v clang++ >/dev/null; then
  COMPILER=(-DCMAKE_CXX_COMPILER="$(command -v clang++)")
  OPTIMIZE=-O0
fi
# Each library is one unity unit (HARVANE_UNITY_FILES=0): a build from
# nothing takes about 0.8 times the CPU time of the developers' units of 64
# files (cmake/HarvaneTargets.cmake).
cmake -S "$ROOT" -B "$BUILD" "${GEN[@]}" "${COMPILER[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$OPTIMIZE -g0 -DNDEBUG" -DHARVANE_UNITY_FILES=0 >/dev/null
cmake --build "$BUILD" -j "$JOBS"

# The run command's program is optimised whatever configured its folder
# before (this folder is not: its libraries are built without optimisation).
"$ROOT/scripts/check-run-flags.sh"

# A throw-away PostgreSQL cluster in a temporary folder, reachable only
# through a Unix socket in that folder (no TCP port), stopped and removed on
# every way out of this script. The server refuses to run as root, so as
# root it runs as the unprivileged user "nobody". It keeps the users' clock
# (Europe/Sofia, the zone the tests run in), as an office's server does.
# Without JIT compilation: the cases' queries are small, and compiling the
# few whose estimated cost passes the threshold took a quarter of the
# server's time (the results are the same either way).
pg_fail() {
  echo "scripts/test.sh: PostgreSQL test server: $*" >&2
  exit 1
}
PG_BIN="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
[ -n "$PG_BIN" ] && [ -x "$PG_BIN/initdb" ] && [ -x "$PG_BIN/pg_ctl" ] ||
  pg_fail "initdb and pg_ctl are missing (Debian's postgresql package, scripts/install-deps.sh)"
as_pg() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi
}
PG_DIR="$(mktemp -d "${TMPDIR:-/tmp}/harvane-pg.XXXXXX")"
pg_cleanup() {
  if [ -f "$PG_DIR/data/postmaster.pid" ]; then
    as_pg "$PG_BIN/pg_ctl" stop -D "$PG_DIR/data" -m immediate -s >/dev/null 2>&1 || true
  fi
  rm -rf "$PG_DIR"
}
trap pg_cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
chmod 700 "$PG_DIR"
[ "$(id -u)" -eq 0 ] && chown nobody "$PG_DIR"
as_pg "$PG_BIN/initdb" -D "$PG_DIR/data" -U harvane --auth=trust --encoding=UTF8 --locale=C.UTF-8 \
  --no-sync >"$PG_DIR/initdb.log" 2>&1 ||
  pg_fail "initdb failed: $(tail -n 5 "$PG_DIR/initdb.log")"
as_pg "$PG_BIN/pg_ctl" start -D "$PG_DIR/data" -w -t 60 -l "$PG_DIR/server.log" \
  -o "-c listen_addresses='' -c unix_socket_directories='$PG_DIR' -c port=5432 -c max_connections=200 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c jit=off -c timezone=Europe/Sofia" \
  >/dev/null 2>&1 ||
  pg_fail "the server did not start: $(tail -n 5 "$PG_DIR/server.log" 2>/dev/null)"
as_pg "$PG_BIN/psql" -h "$PG_DIR" -p 5432 -U harvane -d postgres -v ON_ERROR_STOP=1 -q \
  -c "CREATE DATABASE harvane_test" </dev/null >/dev/null 2>"$PG_DIR/psql.log" ||
  pg_fail "the test database was not made: $(cat "$PG_DIR/psql.log")"
# A second database whose character classes are the C locale's (LC_CTYPE
# 'C': the server's own lower() and ILIKE fold only ASCII letters there), for
# the cases that must give the same answer on such a database.
as_pg "$PG_BIN/psql" -h "$PG_DIR" -p 5432 -U harvane -d postgres -v ON_ERROR_STOP=1 -q \
  -c "CREATE DATABASE harvane_test_c TEMPLATE template0 LC_CTYPE 'C' LC_COLLATE 'C'" </dev/null >/dev/null \
  2>"$PG_DIR/psql.log" ||
  pg_fail "the test database with LC_CTYPE 'C' was not made: $(cat "$PG_DIR/psql.log")"
export HARVANE_TEST_PGSQL="host=$PG_DIR;port=5432;user=harvane;dbname=harvane_test"
export HARVANE_TEST_PGSQL_C="host=$PG_DIR;port=5432;user=harvane;dbname=harvane_test_c"

# The tests' own temporary folders (each case makes its home, settings and
# databases there) in memory when the system offers a tmpfs: the cases
# write many small files and SQLite databases, and on a disk each of their
# synchronous writes waits for the device (half of a test program's time).
# What the cases see is the same; only the waits go. Removed on every way
# out, with the server's folder.
# A small tmpfs (a container's is often 64 MB) could fill up and fail
# cases, so it is used only with at least 2 GB free.
SHM_FREE_KB="$(df -Pk /dev/shm 2>/dev/null | awk 'NR == 2 { print $4 }')"
if [ -d /dev/shm ] && [ -w /dev/shm ] && [ "${SHM_FREE_KB:-0}" -ge 2097152 ]; then
  TEST_TMP="$(mktemp -d /dev/shm/harvane-tests.XXXXXX)"
  cleanup() {
    pg_cleanup
    rm -rf "$TEST_TMP"
  }
  trap cleanup EXIT
  export TMPDIR="$TEST_TMP"
fi

# A folder the test programs share for the whole run: a costly fixture that
# depends on nothing but its name (a compressed stream of many bytes, a
# prepared office-program profile) is made there by the first case that
# needs it and read by the others (TestSupport::sharedFixture). Removed on
# every way out, with the server's folder (inside the tests' own temporary
# folder when there is one).
SHARED_DIR="$(mktemp -d "${TMPDIR:-/tmp}/harvane-shared.XXXXXX")"
if [ -z "${TEST_TMP:-}" ]; then
  shared_cleanup() {
    pg_cleanup
    rm -rf "$SHARED_DIR"
  }
  trap shared_cleanup EXIT
fi
export HARVANE_TEST_SHARED="$SHARED_DIR"

# Two test programs' parts per job: many cases spend most of their time
# waiting (on a server's answer, an outage they stage, a file watch, a
# program they start), so one part per core left a quarter of the cores idle.
cd "$BUILD"
ctest --output-on-failure -j "$((JOBS * 2))"
