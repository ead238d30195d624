#!/usr/bin/env bash
# Builds the Debian package (build-package/skyhop_VERSION-1_amd64.deb) and,
# where the Windows program is built, the Windows zip
# (build-windows/skyhop-VERSION-windows-x86_64.zip: skyhop.exe and assets/
# side by side in a skyhop folder). With SOURCE_DATE_EPOCH set (as
# scripts/release.sh sets it) both are the same bytes from the same sources.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${SKYHOP_SKIP_SETUP:-}" = 1 ] || bash scripts/setup.sh > /dev/null
BUILD=${SKYHOP_PACKAGE_BUILD_DIR:-build-package}
# Debian's own build flags, as dpkg-buildflags gives a package's build every
# hardening feature: stack protector, fortified functions, full RELRO, bind
# now, and (where dpkg knows them, Debian 13; added on Debian 12, whose dpkg
# does not) stack clash and control flow protection. CMake reads no
# CPPFLAGS, where the fortify switch is, so every set goes in by name. A
# build folder made before with other flags is made again.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
for flag in -fstack-clash-protection -fcf-protection; do
  case " $CXXFLAGS " in *" $flag "*) ;; *) CFLAGS="$CFLAGS $flag"; CXXFLAGS="$CXXFLAGS $flag" ;; esac
done
rm -f "$BUILD/CMakeCache.txt"
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DSKYHOP_TESTS=OFF -DSKYHOP_WERROR=ON -DCMAKE_INSTALL_PREFIX=/usr \
  -DSKYHOP_LAUNCHER_DIR=games -DSKYHOP_REPRODUCIBLE=ON -DSKYHOP_STRIP_AS_DEBIAN=ON \
  -DCMAKE_C_FLAGS="$CPPFLAGS $CFLAGS" -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" > /dev/null
cmake --build "$BUILD" -j"$(nproc)" --target skyhop skyhop_package_files > /dev/null
VERSION=$(cat "$BUILD/version.txt")
(cd "$BUILD" && cpack -G DEB > /dev/null 2>&1)
ls "$BUILD"/skyhop_*.deb

WIN=${SKYHOP_WINDOWS_BUILD_DIR:-build-windows}
if [ -f "$WIN/skyhop.exe" ]; then
  stage=$(mktemp -d)
  trap 'rm -rf "$stage"' EXIT
  cp "$WIN/skyhop.exe" "$stage/"
  cp -r assets "$stage/assets"
  cp packaging/copyright "$stage/COPYRIGHT.txt"
  zip=$WIN/skyhop-$VERSION-windows-x86_64.zip
  rm -f "$WIN"/skyhop-*windows-x86_64.zip
  python3 cmake/steps/zipdir.py "$zip" "$stage" skyhop
  ls "$zip"
fi
