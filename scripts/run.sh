#!/usr/bin/env bash
# The run command: installs what is missing, builds, and starts Harvane.
# Usage: scripts/run.sh
#
# The password is never given on the command line (other users of the
# machine can read a process's command line): it is taken from
# $HARVANE_PASSWORD when set, otherwise the program asks for it.
#
# The program's tables live in $HARVANE_PROGRAM_FOLDER, by default
# $XDG_DATA_HOME/Harvane (~/.local/share/Harvane). On the first start that
# folder is set up with the administrator (operator 1) and a demo company;
# the administrator's first password is taken from $HARVANE_FIRST_PASSWORD
# and the service password from $HARVANE_SERVICE_PASSWORD, each asked once
# when not set.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# A folder of its own, always configured with the optimised flags: the test
# command's folder is built without optimisation.
BUILD="$ROOT/build-run"

if [ "$#" -gt 0 ]; then
  echo "scripts/run.sh takes no arguments: put the password into HARVANE_PASSWORD or type it when asked." >&2
  exit 2
fi

"$ROOT/scripts/install-deps.sh"

"$ROOT/scripts/configure-run.sh" "$BUILD"
# The program with every library it binds by name, its updater and its worker.
cmake --build "$BUILD" -j "$(nproc)" --target deliverables

# HARVANE_PASSWORD, when exported, reaches the program through its environment only.
exec "$BUILD/bin/Harvane"
