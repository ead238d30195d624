#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs every
# test (unit, the real program under Xvfb, the Windows build under Wine, the
# web build in Chromium, Firefox ESR and WebKitGTK, the sanitizer build and
# the fuzzer), checks that a release is the same bytes from two clones, then
# the suite again on Debian 13 in a debootstrap root (X11 and Wayland).
# Exits non-zero if any fails.
# SKYHOP_DEBIAN13=0 leaves the Debian 13 part out; SKYHOP_SETUP_WEB=0 the
# web build and its tests (for a system without Node.js 20).
set -euo pipefail
cd "$(dirname "$0")/.."
part() { printf 'test: %s took %d s\n' "$1" "$SECONDS"; SECONDS=0; }
bash scripts/setup.sh
BUILD=${SKYHOP_BUILD_DIR:-build}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DSKYHOP_WERROR=ON -DSKYHOP_TESTS=ON
cmake --build "$BUILD" -j"$(nproc)"
# The Windows program, which the tests run under Wine, the packages (Debian
# package, Windows zip) that the install tests look into, and the web site.
# From a clean tree they are a release's (scripts/release.sh: dated by the
# commit, in build-release/), and the release check below builds the commit
# only once more, in a clone elsewhere, to compare with; from a tree with
# changes they are the build scripts' own, and the check makes two.
web=${SKYHOP_SETUP_WEB:-1}
if [ "$web" != 0 ] && [ -z "$(git status --porcelain)" ]; then
  SKYHOP_SKIP_SETUP=1 bash scripts/release.sh
  export SKYHOP_PACKAGE_BUILD_DIR=build-release/package SKYHOP_WINDOWS_BUILD_DIR=build-release/windows \
    SKYHOP_WEB_BUILD_DIR=build-release/web SKYHOP_RELEASE_MADE=$PWD/dist
else
  SKYHOP_SKIP_SETUP=1 bash scripts/build-windows.sh
  SKYHOP_SKIP_SETUP=1 bash scripts/package.sh
  [ "$web" = 0 ] || SKYHOP_SKIP_SETUP=1 bash scripts/build-web.sh
fi
part "set-up and the Linux, Windows, web and package builds"
ctest --test-dir "$BUILD" --output-on-failure -j2
part "the tests on Debian 12 (ctest)"

# The web build played in Chromium, Firefox ESR and WebKitGTK.
if [ "$web" = 0 ]; then
  echo "test: SKYHOP_SETUP_WEB=0: the web build and its tests are left out"
else
  bash scripts/test-web.sh
  part "the web build in Chromium, Firefox ESR and WebKitGTK"
fi

# Hardening: the sanitizer build (unit tests and one run of the game) and a
# minute of fuzzing the model reader. The two-minute soak ran with ctest.
bash scripts/sanitize.sh
bash scripts/fuzz.sh "${SKYHOP_FUZZ_SECONDS:-60}"
part "sanitizers and fuzzing"

# The release, from two clones: the same bytes.
bash scripts/check-release.sh
part "the release, reproducible"

# Today's Debian: the same suite on Debian 13, and the Debian 12 package there.
if [ "${SKYHOP_DEBIAN13:-1}" != 0 ]; then
  bash scripts/test-debian13.sh
  part "Debian 13 (its root, set-up, build and tests)"
fi
echo "test: all passed"
