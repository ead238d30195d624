#!/usr/bin/env bash
# Fuzzes the model reader with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer for a bounded time (default 60 s); fails on any
# finding. The committed seeds are copied, never changed.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN=${1:-60}
BUILD=${SKYHOP_FUZZ_BUILD_DIR:-build-fuzz}
command -v clang++ >/dev/null || { echo "fuzz: clang++ is missing (Debian: clang, libclang-rt-14-dev)"; exit 1; }
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKYHOP_FUZZ=ON \
  -DSKYHOP_TESTS=OFF -DSKYHOP_WERROR=ON > /dev/null
cmake --build "$BUILD" -j"$(nproc)" --target rmdl_read_fuzz
work=$(mktemp -d /tmp/skyhop-fuzz-corpus.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp tests/fuzz/corpus/* "$work/"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
set +e
"$BUILD/rmdl_read_fuzz" -max_total_time="$SECONDS_TO_RUN" -print_final_stats=1 \
  -close_fd_mask=1 -artifact_prefix="$work/" "$work" 2>&1 | tail -n 12
status=${PIPESTATUS[0]}
set -e
if [ "$status" -ne 0 ]; then
  echo "fuzz: FAILED: a finding is in $work (kept)"; trap - EXIT; exit 1
fi
echo "fuzz: no findings in ${SECONDS_TO_RUN} s"
