#!/usr/bin/env bash
# Builds the runtime and the sample game, then plays it in a window:
# scripts/play.sh [GAME_DIR] plays another game folder instead.
set -euo pipefail
# GAME_DIR is taken from where the player stands, before the build moves to the repository.
game=${1:-}
if [ -n "$game" ] && [ "${game#/}" = "$game" ]; then game="$PWD/$game"; fi
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build -- tarvose sample
exec build/tarvose "${game:-build/sample}"
