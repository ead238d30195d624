#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game from the folder that
# holds assets/ (the game reads ./assets relative to where it runs).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD=${SKYHOP_BUILD_DIR:-build}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD" -j"$(nproc)" --target skyhop
exec "$BUILD/skyhop"
