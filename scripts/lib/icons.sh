# Sourced by the cross builds (Windows, web), whose own build cannot run a
# program of this machine: the aircraft's icon, rendered by the native
# skyhop-icon (cmake/steps/icon.cpp), built here in a folder of its own.
#
#   render_icons BUILD_DIR OUT_DIR SIZE...   OUT_DIR/icon-SIZE.png for each size
render_icons() {
  local build=$1 out=$2 size
  shift 2
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DSKYHOP_TESTS=OFF -DSKYHOP_WERROR=ON > /dev/null
  cmake --build "$build" -j"$(nproc)" --target skyhop-icon > /dev/null
  mkdir -p "$out"
  for size in "$@"; do
    "$build/skyhop-icon" assets/models/plane.rmdl "$out/icon-$size.png" "$size"
  done
}
