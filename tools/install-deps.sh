#!/usr/bin/env bash
# Installs the Debian 12 packages Quendo needs to build, test and run.
# Packages already present are left alone, so repeated runs need no network.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache lld
  qt6-base-dev qt6-qpa-plugins libgl-dev
  libsqlite3-dev libpq-dev libsodium-dev libssl-dev libxlsxwriter-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core qt6-image-formats-plugins poppler-utils unzip
  qt6-translations-l10n
)
for option in "$@"; do
  case "$option" in
  --with-gui) packages+=(fonts-dejavu-core) ;;
  # The tests run the store on a throwaway PostgreSQL server as well.
  --with-postgres) packages+=(postgresql-15) ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installiere: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
