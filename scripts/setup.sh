#!/usr/bin/env bash
# Installs the build tools and the independent image readers the tests use.
set -euo pipefail
packages=(build-essential cmake libgtest-dev googletest libbenchmark-dev pkg-config
          7zip libarchive-tools xorriso genisoimage udftools python3-pycdlib
          g++-mingw-w64-x86-64-posix wine wine64)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
