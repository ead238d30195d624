# Sourced by the cross builds (Windows, web): copies Debian's header-only
# libraries (glm, stb, miniaudio) alone into a build folder, so the rest of
# /usr/include stays out of a build for another platform.
#   copy_system_headers DIR    -> DIR/glm, DIR/stb/, DIR/miniaudio.h
copy_system_headers() {
  local dir=$1
  mkdir -p "$dir/stb"
  rm -rf "$dir/glm"
  cp -r /usr/include/glm "$dir/glm"
  cp /usr/include/stb/stb_image.h /usr/include/stb/stb_image_write.h "$dir/stb/"
  cp "$(ls /usr/include/miniaudio.h /usr/include/miniaudio/miniaudio.h 2>/dev/null | head -n 1)" "$dir/"
}
