#!/usr/bin/env bash
# Installs, with apt-get, the Debian 12 packages the build needs that are missing. Sourced by the
# play and test scripts; uses sudo when not run as root.
set -euo pipefail

GUNWARD_PACKAGES=(
  g++ cmake ninja-build pkg-config git
  libbullet-dev librecast-dev
  libsdl2-dev libsdl2-2.0-0 libepoxy-dev libgl1 libegl1 libgles2 libegl-mesa0 libgl1-mesa-dri
  libglm-dev libstb-dev libmeshoptimizer-dev fonts-dejavu-core
  libopenal-dev libopenal1
  libsqlite3-dev nlohmann-json3-dev libfmt-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
)

gunward_install_deps() {
  local missing=()
  for p in "${GUNWARD_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}
