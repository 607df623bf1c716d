#!/usr/bin/env bash
# Installs what is missing, builds a Release build, assembles the program
# folder and starts the game (./run.sh editor starts the editor).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
qv_install_missing

BUILD=build/release
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF >/dev/null
cmake --build "$BUILD"

case "${1:-game}" in
  editor)
    shift || true
    if [ ! -x "$BUILD/bin/orvendel" ]; then
      echo "The editor (orvendel) is not part of this build yet." >&2
      exit 1
    fi
    exec "$BUILD/bin/orvendel" "$@" ;;
  game|"") exec "$BUILD/bin/quarvale" ;;
  *) echo "usage: ./run.sh [editor [plugin files...]]" >&2; exit 2 ;;
esac
