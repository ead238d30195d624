#!/usr/bin/env bash
# Makes a release of the commit checked out, in dist/:
#   skyhop_VERSION-1_amd64.deb           the Debian package, built on Debian 12
#                                        (it installs on 13 as well)
#   skyhop-VERSION-windows-x86_64.zip    the Windows program beside its assets
#   skyhop-VERSION-web.zip               the web site, with HOSTING.txt
#   SHA256SUMS                           the three files' SHA-256
# The same commit gives the same bytes wherever it is cloned and whenever it
# is built: SOURCE_DATE_EPOCH is the commit's time, archives are sorted and
# dated by it, and no build path is kept in what ships.
#
# Refuses, with a message and status 1, a tree with uncommitted changes (its
# files would be no commit's) and a system other than Debian 12. Builds in
# build-release/ from nothing, so nothing of an earlier build slips in.
set -euo pipefail
cd "$(dirname "$0")/.."
say() { printf 'release: %s\n' "$*"; }
die() { printf 'release: error: %s\n' "$*" >&2; exit 1; }

[ -z "$(git status --porcelain)" ] || die "the tree has uncommitted changes: commit them, or check out a commit, first"
. /etc/os-release
[ "${VERSION_CODENAME:-}" = bookworm ] ||
  die "a release is built on Debian 12 (bookworm), whose package installs on Debian 12 and 13; this is ${PRETTY_NAME:-unknown}"
[ "${SKYHOP_SKIP_SETUP:-}" = 1 ] || bash scripts/setup.sh > /dev/null

SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
OUT=build-release
rm -rf "$OUT" dist
export SKYHOP_SKIP_SETUP=1 SKYHOP_PACKAGE_BUILD_DIR=$OUT/package SKYHOP_WINDOWS_BUILD_DIR=$OUT/windows \
  SKYHOP_WEB_BUILD_DIR=$OUT/web
say "commit $(git rev-parse --short HEAD), dated $(date -u -d "@$SOURCE_DATE_EPOCH" '+%F %T') UTC"
bash scripts/build-windows.sh > /dev/null
bash scripts/package.sh > /dev/null
bash scripts/build-web.sh > /dev/null

mkdir dist
cp "$OUT"/package/skyhop_*_amd64.deb "$OUT"/windows/skyhop-*-windows-x86_64.zip "$OUT"/web/skyhop-*-web.zip dist/
(cd dist && LC_ALL=C sha256sum -- * > SHA256SUMS)
say "wrote dist/:"
cat dist/SHA256SUMS
