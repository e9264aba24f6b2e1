#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the program need.
# Idempotent and quiet when everything is present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache mold pkg-config
  # The test command's compiler (scripts/test.sh); a build by hand may use either.
  clang
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libqt6svg6 qt6-translations-l10n
  libgl-dev libxkbcommon-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  postgresql
  zlib1g-dev libsqlite3-dev libpq-dev libssl-dev libjpeg62-turbo-dev libxslt1-dev libxml2-dev libminizip-dev libxlsxwriter-dev
  fonts-liberation2
  xvfb xauth x11-apps x11-utils xdotool netpbm
  poppler-utils
  python3-openpyxl
  # The tests read the RTF, .xlsx and .ods files the program writes with an
  # office program: LibreOffice's word processor and spreadsheet without
  # their windows (soffice --headless --convert-to), the smallest packages
  # that give it.
  libreoffice-writer-nogui libreoffice-calc-nogui
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
