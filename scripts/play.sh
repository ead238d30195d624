#!/usr/bin/env bash
# Installs what building and running the game needs (nothing of the tests),
# builds the game, and starts it from the folder that holds assets/ (the
# game reads ./assets relative to where it runs).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh play
BUILD=${SKYHOP_BUILD_DIR:-build}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DSKYHOP_TESTS=OFF
cmake --build "$BUILD" -j"$(nproc)" --target skyhop
exec "$BUILD/skyhop"
