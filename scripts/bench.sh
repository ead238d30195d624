#!/usr/bin/env bash
# Builds and runs every benchmark, printing the ratios (see docs/benchmarks.md).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh > /dev/null
BUILD=${SKYHOP_BUILD_DIR:-build}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$BUILD" -j"$(nproc)" --target skyhop skyhop-bare-loop skyhop-rmdl-bench > /dev/null
/usr/bin/python3 bench/run_benchmarks.py "$BUILD"
# Where a frame's time goes (a few minutes more): SKYHOP_BENCH_SPLIT=0 skips it.
if [ "${SKYHOP_BENCH_SPLIT:-1}" != 0 ]; then
  /usr/bin/python3 bench/frame_split.py "$BUILD"
fi
# The web build in headless Chromium (five minutes), with Lighthouse, pinned
# in bench/lighthouse's own lock file (the tests do without its 200
# packages): SKYHOP_BENCH_WEB=0 skips it.
if [ "${SKYHOP_BENCH_WEB:-1}" != 0 ]; then
  SKYHOP_SKIP_SETUP=1 bash scripts/build-web.sh > /dev/null
  (cd bench/lighthouse && npm ci --no-audit --no-fund --loglevel=error)
  node bench/web_bench.mjs build-web
fi
