#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and runs with.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config ccache lld
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libqt6sql6-sqlite
  libsqlite3-dev sqlite3
  libxlsxwriter-dev python3-openpyxl
  poppler-utils xvfb xauth fonts-dejavu-core fonts-liberation
  qt6-translations-l10n qt6-qpa-plugins
  python3 openbox xdotool x11-utils
  clang libclang-rt-14-dev clang-format
  python3-antlr4
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
