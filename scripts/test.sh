#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs every
# test (unit and the real program under Xvfb). Exits non-zero if any fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD=${SKYHOP_BUILD_DIR:-build}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DSKYHOP_WERROR=ON
cmake --build "$BUILD" -j"$(nproc)"
ctest --test-dir "$BUILD" --output-on-failure -j2

# Hardening: the sanitizer build (unit tests and one run of the game) and a
# minute of fuzzing the model reader. The two-minute soak ran with ctest.
bash scripts/sanitize.sh
bash scripts/fuzz.sh "${SKYHOP_FUZZ_SECONDS:-60}"
echo "test: all passed"
