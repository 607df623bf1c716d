#!/usr/bin/env bash
# Installs the Debian packages the project needs that are not installed yet.
# Sourced by run.sh and test.sh; downloads nothing but Debian packages.
QV_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libpng-dev libjpeg-dev zlib1g-dev libfreetype-dev fonts-dejavu-core
  qt6-base-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  # Driving and photographing a real window under xvfb-run (looking at the programs).
  xdotool imagemagick
  # The format check of CI.
  clang-format
)

qv_install_missing() {
  local missing=()
  local p
  for p in "${QV_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq || return 1
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
