#!/usr/bin/env bash
# Installs the Debian packages the project needs that are not installed yet.
# Sourced by run.sh and test.sh; downloads nothing but Debian packages.
# What building and playing needs (run.sh); the editor loads Qt's German texts
# for its file dialogs and message boxes from qt6-translations-l10n.
QV_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libx11-dev libpng-dev libjpeg-dev zlib1g-dev libfreetype-dev fonts-dejavu-core fonts-dejavu-extra
  qt6-base-dev qt6-translations-l10n
)
# What the tests and CI need on top (test.sh, .ci/run): the test and benchmark
# libraries, a virtual display with tools to drive and photograph a real
# window, and the format check.
QV_TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick
  clang-format
)

# qv_install_missing [test]: the packages to build and play, and with "test"
# also those the tests need.
qv_install_missing() {
  local wanted=("${QV_PACKAGES[@]}")
  if [ "${1:-}" = test ]; then wanted+=("${QV_TEST_PACKAGES[@]}"); fi
  local missing=()
  local p
  for p in "${wanted[@]}"; do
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
