#!/usr/bin/env bash
# Runs the test suite on Debian 13 (trixie), in a root made with debootstrap
# from the Debian archive this system already uses: set-up, the build with
# warnings as errors, the unit tests, the integration tests under Xvfb and on
# a headless Wayland compositor, the Debian package with Debian 13's lintian,
# the web build with Debian 13's emscripten played in its Chromium, and the
# Debian 12 package (built beforehand by scripts/package.sh) installed and
# run once there.
#
# The root is kept in $SKYHOP_DEBIAN13_ROOT (default
# /var/cache/skyhop/debian13-root) and reused by later runs on this machine;
# a machine without one builds it from nothing. Needs root (debootstrap,
# chroot, mounts).
set -euo pipefail
cd "$(dirname "$0")/.."
say() { printf 'debian13: %s\n' "$*"; }
die() { printf 'debian13: error: %s\n' "$*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || die "needs root: debootstrap, chroot and bind mounts"
command -v debootstrap > /dev/null || die "debootstrap is not installed (scripts/setup.sh installs it)"
ROOT=${SKYHOP_DEBIAN13_ROOT:-/var/cache/skyhop/debian13-root}
READY=$ROOT/.skyhop-root-ready
PACKAGE_BUILD=${SKYHOP_PACKAGE_BUILD_DIR:-build-package}
DEB12=$(ls "$PACKAGE_BUILD"/skyhop_*_amd64.deb 2>/dev/null | head -n 1 || true)
[ -n "$DEB12" ] || die "no Debian 12 package in $PACKAGE_BUILD/ (run scripts/package.sh first)"

# ---- The root: made once per machine ---------------------------------------
if [ ! -f "$READY" ]; then
  . scripts/lib/private-apt.sh
  mirror=$(debian_archive_address) || die "no Debian archive address in the system's apt sources"
  say "making the Debian 13 root in $ROOT from $mirror (a few minutes)"
  rm -rf "$ROOT" "$ROOT.partial"
  mkdir -p "$(dirname "$ROOT")"
  debootstrap --variant=minbase trixie "$ROOT.partial" "$mirror" > /tmp/skyhop-debootstrap.log 2>&1 ||
    { tail -n 20 /tmp/skyhop-debootstrap.log >&2; die "debootstrap failed (log: /tmp/skyhop-debootstrap.log)"; }
  mv "$ROOT.partial" "$ROOT"
  touch "$READY"
else
  say "reusing the Debian 13 root in $ROOT"
fi

# ---- Mounts, undone whatever happens ----------------------------------------
. scripts/lib/debian-root.sh
trap 'unmount_root "$ROOT"' EXIT
mount_root "$ROOT"

# ---- This tree and the Debian 12 package, copied in afresh -------------------
rm -rf "$ROOT/src" "$ROOT/deb12"
mkdir -p "$ROOT/deb12"
copy_tree "$ROOT"
cp "$DEB12" "$ROOT/deb12/"

# ---- Inside: a clean environment, as a new user's shell would have ------------
say "set-up, build, unit, integration and web tests, package (Debian 13)"
chroot "$ROOT" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  LANG=C.UTF-8 TERM=dumb /bin/bash -euo pipefail -c '
    cd /src
    bash scripts/setup.sh
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DSKYHOP_WERROR=ON -DSKYHOP_TESTS=ON > /dev/null
    cmake --build build -j"$(nproc)"
    SKYHOP_SKIP_SETUP=1 bash scripts/package.sh
    SKYHOP_SKIP_SETUP=1 bash scripts/build-web.sh > /dev/null
    # The Windows build and the long soak are tested on the Debian 12 host.
    ctest --test-dir build --output-on-failure -j2 -E "integration\.test_(windows|soak)$"
    echo "debian13: the web build, played in Chromium, Firefox ESR and WebKitGTK"
    # The listening player (four minutes, and the rounds of the count) flies the
    # same rules in the same engine as on Debian 12; the guide is heard,
    # and the count and the best shown and said, in Firefox and WebKit here.
    SKYHOP_WEB_SKIP="guide.test.mjs count.test.mjs" bash scripts/test-web.sh
    echo "debian13: the Debian 12 package, installed and run on Debian 13"
    cd tests/integration
    SKYHOP_DEB=$(ls /deb12/*.deb) SKYHOP_BUILD_DIR=/src/build PYTHONDONTWRITEBYTECODE=1 PYTHONPATH=/src/harness \
      /usr/bin/python3 -m unittest -v test_install.Installed.test_package_installs_runs_and_removes_cleanly
  '
say "all passed"
