#!/usr/bin/env bash
# Builds the game and the unit tests with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs every unit test but the frame allocation
# count (which brings its own malloc, and cannot stand beside the
# sanitizer's) and one run of the real program under Xvfb (started, played
# for a few seconds, closed). Any finding, a leak of our own code included,
# fails.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${SKYHOP_ASAN_BUILD_DIR:-build-asan}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKYHOP_SANITIZE=address,undefined \
  -DSKYHOP_WERROR=ON > /dev/null
# What runs below, and nothing else (the benchmarks and the still-frame tool run in no test).
cmake --build "$BUILD" -j"$(nproc)" --target skyhop skyhop_unit_tests

export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0
export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0
ctest --test-dir "$BUILD" -L unit --output-on-failure -j2

# Libraries that the program loads and unloads at run time (the GL driver,
# JACK tried by the audio library) are kept loaded for the game, so that what
# they leave behind is reported under their own names.
lib=/usr/lib/x86_64-linux-gnu
export SKYHOP_GAME_LD_PRELOAD=$lib/dri/swrast_dri.so:$lib/libjack.so.0
cd tests/integration
SKYHOP_BIN="$OLDPWD/$BUILD/skyhop" SKYHOP_SOURCE_DIR="$OLDPWD" PYTHONPATH="$OLDPWD/harness" \
  /usr/bin/python3 -m unittest -v test_startup.NormalRun.test_closed_after_a_few_seconds
echo "sanitize: unit tests and one run of the game are clean"
