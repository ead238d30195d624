#!/usr/bin/env bash
# Cross-compiles skyhop.exe for 64-bit Windows with Debian's mingw-w64.
# GLFW is built as a static library from Debian's own source package of the
# GLFW version the system has; glm, stb and miniaudio are the same Debian
# headers the Linux build uses, copied alone into the build folder. The
# program carries the aircraft's icon (16 to 256 px, rendered here by the
# native icon tool) and its version.
#   scripts/build-windows.sh        -> build-windows/skyhop.exe
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
[ "${SKYHOP_SKIP_SETUP:-}" = 1 ] || bash scripts/setup.sh > /dev/null
OUT=${SKYHOP_WINDOWS_BUILD_DIR:-build-windows}
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
DEPS=$OUT/deps
TOOLCHAIN=$ROOT/cmake/mingw-w64-x86_64.cmake
say() { printf 'build-windows: %s\n' "$*"; }

# ---- GLFW from Debian's source package --------------------------------------
if [ ! -f "$DEPS/lib/libglfw3.a" ]; then
  . scripts/lib/private-apt.sh
  . /etc/os-release
  version=$(dpkg-query -W -f='${source:Version}' libglfw3-dev)
  say "fetching Debian's source of glfw3 $version"
  rm -rf "$OUT/apt" "$OUT/glfw-src"
  mkdir -p "$OUT/glfw-src"
  private_apt_init "$OUT/apt" deb-src "$VERSION_CODENAME"
  apt-get -q "${PRIVATE_APT[@]}" update > /dev/null
  (cd "$OUT/glfw-src" && apt-get -q "${PRIVATE_APT[@]}" source --download-only "glfw3=$version" > /dev/null)
  (cd "$OUT/glfw-src" && dpkg-source -x --no-check ./*.dsc glfw > /dev/null)
  say "building GLFW for Windows (static)"
  cmake -S "$OUT/glfw-src/glfw" -B "$OUT/glfw-build" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF \
    -DGLFW_BUILD_DOCS=OFF -DCMAKE_INSTALL_PREFIX="$DEPS" > /dev/null
  cmake --build "$OUT/glfw-build" -j"$(nproc)" --target install > /dev/null
fi

# ---- Header-only libraries: just their headers ------------------------------
. scripts/lib/system-headers.sh
copy_system_headers "$DEPS/include"

# ---- The icon: every size Windows asks for, in one .ico ----------------------
# Up to 48 px as bitmaps, as older Windows wants them; 256 px stored as PNG.
say "rendering the icon"
. scripts/lib/icons.sh
render_icons "$OUT/native" "$OUT/icons" 16 24 32 48 64 128 256
icotool -c -o "$OUT/skyhop.ico" "$OUT"/icons/icon-{16,24,32,48,64,128}.png -r "$OUT/icons/icon-256.png"

# ---- The game ---------------------------------------------------------------
say "building skyhop.exe"
cmake -S . -B "$OUT/skyhop" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DSKYHOP_WINDOWS_DEPS="$DEPS" \
  -DCMAKE_BUILD_TYPE=Release -DSKYHOP_TESTS=OFF -DSKYHOP_WERROR=ON \
  -DGLM_INCLUDE_DIR="$DEPS/include" -DSTB_INCLUDE_DIR="$DEPS/include/stb" \
  -DMINIAUDIO_INCLUDE_DIR="$DEPS/include" -DSKYHOP_WINDOWS_ICON="$OUT/skyhop.ico" > /dev/null
cmake --build "$OUT/skyhop" -j"$(nproc)" --target skyhop skyhop-bare-loop
cp "$OUT/skyhop/skyhop.exe" "$OUT/skyhop/skyhop-bare-loop.exe" "$OUT/"
say "wrote $OUT/skyhop.exe"
