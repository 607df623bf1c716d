#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UBSan and runs
# every test headless. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
qv_install_missing test

BUILD=build/asan
# Line tables are all the sanitizers' reports need; full debug information
# costs a fifth of the build's time.
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON \
    -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 >/dev/null
cmake --build "$BUILD"

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=offscreen
# Leaks inside system libraries are not ours: whatever the tests start
# without the environment ctest gives them ignores the same list.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
cd "$BUILD"
ctest --output-on-failure -j "$(nproc)" --timeout 300
