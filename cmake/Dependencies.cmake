# Finds the installed libraries the game calls and wraps each in one target:
# skyhop_glfw, skyhop_wayland (what Wayland presentation needs besides GLFW),
# glm::glm, skyhop_stb (decoder and PNG writer), skyhop_miniaudio (the
# header, plus its implementation compiled once in its own unit).
find_package(PkgConfig QUIET)

# GLFW 3.3 (Debian 12) or 3.4 (Debian 13); a cross build may hand in its own;
# the browser's comes with emscripten, on WebGL 2 only.
add_library(skyhop_glfw INTERFACE)
if(EMSCRIPTEN)
  target_link_options(skyhop_glfw INTERFACE -sUSE_GLFW=3 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
else()
  find_package(glfw3 3.3 CONFIG QUIET)
  if(TARGET glfw)
    target_link_libraries(skyhop_glfw INTERFACE glfw)
  elseif(PkgConfig_FOUND)
    pkg_check_modules(GLFW REQUIRED IMPORTED_TARGET glfw3>=3.3)
    target_link_libraries(skyhop_glfw INTERFACE PkgConfig::GLFW)
  else()
    message(FATAL_ERROR "GLFW 3.3 or newer not found (Debian: libglfw3-dev)")
  endif()
endif()

# Wayland's bounded wait for the compositor (src/platform/present.cpp) needs
# GLFW 3.4's native access and wayland-client; GLFW 3.3, Windows and the
# browser swap plainly.
add_library(skyhop_wayland INTERFACE)
if(NOT EMSCRIPTEN AND NOT WIN32 AND PkgConfig_FOUND)
  if(TARGET glfw)
    set(_glfw_version ${glfw3_VERSION})
  else()
    set(_glfw_version ${GLFW_VERSION})
  endif()
  if(_glfw_version VERSION_GREATER_EQUAL 3.4)
    pkg_check_modules(WAYLAND_CLIENT QUIET IMPORTED_TARGET wayland-client)
    if(WAYLAND_CLIENT_FOUND)
      target_link_libraries(skyhop_wayland INTERFACE PkgConfig::WAYLAND_CLIENT)
      target_compile_definitions(skyhop_wayland INTERFACE SKYHOP_WAYLAND_PRESENT)
    else()
      message(WARNING "wayland-client not found (Debian: libwayland-dev): on Wayland, a hidden window will stop the game")
    endif()
  endif()
endif()

find_package(glm CONFIG QUIET)
if(NOT TARGET glm::glm)
  find_path(GLM_INCLUDE_DIR glm/glm.hpp REQUIRED)
  add_library(glm::glm INTERFACE IMPORTED)
  target_include_directories(glm::glm INTERFACE ${GLM_INCLUDE_DIR})
endif()

# stb: Debian builds the implementations into libstb; elsewhere we compile
# them ourselves from the installed headers.
find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
find_library(STB_LIBRARY stb)
add_library(skyhop_stb INTERFACE)
target_include_directories(skyhop_stb SYSTEM INTERFACE ${STB_INCLUDE_DIR})
if(STB_LIBRARY)
  target_link_libraries(skyhop_stb INTERFACE ${STB_LIBRARY})
else()
  add_library(skyhop_stb_impl STATIC ${PROJECT_SOURCE_DIR}/src/render/stb_impl.c)
  target_include_directories(skyhop_stb_impl SYSTEM PRIVATE ${STB_INCLUDE_DIR})
  target_compile_definitions(skyhop_stb_impl PRIVATE STBI_ONLY_PNG)  # the game's one picture is a PNG
  target_link_libraries(skyhop_stb INTERFACE skyhop_stb_impl)
endif()

find_path(MINIAUDIO_INCLUDE_DIR miniaudio.h PATH_SUFFIXES miniaudio REQUIRED)
add_library(skyhop_miniaudio STATIC ${PROJECT_SOURCE_DIR}/src/audio/miniaudio_impl.c)
target_include_directories(skyhop_miniaudio SYSTEM PUBLIC ${MINIAUDIO_INCLUDE_DIR})
if(EMSCRIPTEN)
  # In the browser it plays WAV files through Web Audio, with no threads:
  # the rest of the library stays out of the download. Public, as these
  # change the library's own structures.
  target_compile_definitions(skyhop_miniaudio PUBLIC MA_ENABLE_ONLY_SPECIFIC_BACKENDS MA_ENABLE_WEBAUDIO
                             MA_NO_FLAC MA_NO_MP3 MA_NO_ENCODING MA_NO_GENERATION)
else()
  find_package(Threads REQUIRED)
  target_link_libraries(skyhop_miniaudio PUBLIC Threads::Threads ${CMAKE_DL_LIBS})
endif()
if(UNIX AND NOT APPLE)
  target_link_libraries(skyhop_miniaudio PUBLIC m)
endif()

# We include GL through glad only.
target_compile_definitions(skyhop_glfw INTERFACE GLFW_INCLUDE_NONE)
