#!/usr/bin/env bash
# Installs what is missing, builds a Release build, assembles the program
# folder and starts the game (./run.sh editor [plugin files...] starts the
# editor on the files).
set -euo pipefail
mode="${1:-game}"
[ $# -gt 0 ] && shift
# Files named relative to where the user stands, before the cd below.
files=()
for f in "$@"; do
  case "$f" in
    /*) files+=("$f") ;;
    *) files+=("$PWD/$f") ;;
  esac
done
cd "$(dirname "$0")"
source scripts/deps.sh
qv_install_missing

BUILD=build/release
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF >/dev/null
cmake --build "$BUILD"

case "$mode" in
  editor)
    if [ ! -x "$BUILD/bin/orvendel" ]; then
      echo "The editor (orvendel) is not part of this build: configure with -DQV_EDITOR=ON." >&2
      exit 1
    fi
    exec "$BUILD/bin/orvendel" ${files[@]+"${files[@]}"} ;;
  game) exec "$BUILD/bin/quarvale" ;;
  *) echo "usage: ./run.sh [editor [plugin files...]]" >&2; exit 2 ;;
esac
