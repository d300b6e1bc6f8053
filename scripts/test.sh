#!/usr/bin/env bash
# Builds everything and runs every test: the plain build, then the sanitizer build
# (address + undefined behaviour) with the invariant checks on. Needs no display: SDL runs on
# its dummy drivers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy DBUS_SESSION_BUS_ADDRESS=disabled:
jobs=$(nproc)

run_tests() {
  ctest --test-dir "$1" --output-on-failure --no-tests=error -j "$jobs" --timeout 300
}

bash scripts/build.sh build
run_tests build

if [ "${TARVOSE_SKIP_SANITIZE:-0}" != 1 ]; then
  bash scripts/build.sh build-sanitize -DTARVOSE_SANITIZE=ON -DTARVOSE_ASSERTS=ON -DTARVOSE_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
  ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp UBSAN_OPTIONS=print_stacktrace=1 \
    run_tests build-sanitize
fi
