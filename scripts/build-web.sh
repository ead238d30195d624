#!/usr/bin/env bash
# Builds the game for the browser with Debian's emscripten.
#   scripts/build-web.sh -> build-web/site/        the page (index.html, page.js), the
#                                                   service worker and manifest, the
#                                                   icons, skyhop.js, skyhop.wasm and
#                                                   skyhop.data (the assets)
#                           build-web/skyhop-VERSION-web.zip  the same, for any static
#                                                     host, with HOSTING.txt: how to
#                                                     serve it
#                           build-web/bench/          the benchmark's bare page
# glm, stb and miniaudio are the same Debian headers the desktop build uses,
# copied alone into the build folder (the rest of /usr/include must stay out
# of a browser build).
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${SKYHOP_SKIP_SETUP:-}" = 1 ] || bash scripts/setup.sh > /dev/null
OUT=${SKYHOP_WEB_BUILD_DIR:-build-web}
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
DEPS=$OUT/deps
say() { printf 'build-web: %s\n' "$*"; }
# Debian's emcc runs its helpers on node with Debian's node modules.
export NODE_PATH=/usr/share/nodejs

# ---- Header-only libraries: just their headers ------------------------------
. scripts/lib/system-headers.sh
copy_system_headers "$DEPS/include"

# ---- The game ---------------------------------------------------------------
say "building skyhop.js and skyhop.wasm"
emcmake cmake -S . -B "$OUT/skyhop" -DCMAKE_BUILD_TYPE=MinSizeRel -DSKYHOP_TESTS=OFF -DSKYHOP_WERROR=ON \
  -DGLM_INCLUDE_DIR="$DEPS/include" -DSTB_INCLUDE_DIR="$DEPS/include/stb" \
  -DMINIAUDIO_INCLUDE_DIR="$DEPS/include" > /dev/null
cmake --build "$OUT/skyhop" -j"$(nproc)" --target skyhop skyhop-bare-loop

# ---- The icons: rendered from the aircraft model by the native icon tool -----
say "rendering the icons"
. scripts/lib/icons.sh
render_icons "$OUT/native" "$OUT/icons" 192 512

# ---- The site ---------------------------------------------------------------
VERSION=$(cat "$OUT/skyhop/version.txt")
node cmake/steps/site.mjs "$OUT/skyhop" web "$OUT/icons" "$OUT/site"
# The zip: the site, and HOSTING.txt beside it (not on the site).
rm -rf "$OUT/zip" "$OUT"/skyhop-*web.zip
cp -r "$OUT/site" "$OUT/zip"
# HOSTING.txt with this build's policy, as the page states it.
policy=$(sed -n 's/.*<meta http-equiv="Content-Security-Policy" content="\([^"]*\)">.*/\1/p' "$OUT/site/index.html")
[ -n "$policy" ] || { echo "build-web: no Content-Security-Policy in $OUT/site/index.html" >&2; exit 1; }
sed "s|@POLICY@|$policy|" web/HOSTING.txt > "$OUT/zip/HOSTING.txt"
python3 cmake/steps/zipdir.py "$OUT/skyhop-$VERSION-web.zip" "$OUT/zip"
rm -rf "$OUT/zip"
# The benchmark's yardstick page, next to the site, not in it.
rm -rf "$OUT/bench"
mkdir -p "$OUT/bench"
cp bench/web/bare.html "$OUT/skyhop/skyhop-bare-loop.js" "$OUT/skyhop/skyhop-bare-loop.wasm" "$OUT/bench/"
say "wrote $OUT/site/ and $OUT/skyhop-$VERSION-web.zip"
