#!/usr/bin/env bash
# Builds the runtime and the sample game, then plays it in a window:
# scripts/play.sh [GAME_DIR] plays another game folder instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build -- tarvose sample
exec build/tarvose "${1:-build/sample}"
