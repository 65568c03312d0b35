#!/bin/bash
# Installs the Debian packages the build and the tests need. As root the missing ones are
# installed with apt-get; otherwise the one command to run is printed.
set -e
pkgs=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev googletest libbenchmark-dev
      libsdl2-dev libx11-dev libpng-dev libfreetype-dev fonts-dejavu-core fonts-dejavu-extra xvfb xauth tmux
      libboost-graph-dev)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" = 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
else
  echo "Missing packages; run:"
  echo "  sudo apt-get install -y ${missing[*]}"
  exit 1
fi
