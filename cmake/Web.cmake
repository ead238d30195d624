# The game for the browser: the same sources as the desktop, emitted as
# skyhop.js and skyhop.wasm, with what the game opens at start-up preloaded
# as one skyhop.data (web-assets/). The sounds (web-sounds/) stay files of
# their own: the game opens a sound only when it plays it, so the page
# fetches them while the game starts, and the first frame waits for fewer
# bytes. The shader files stay GLSL 330 core on disk; the bundle gets GLSL
# ES 3.00 versions made from them here, at build time, and the tower
# picture recompressed losslessly. Everything is built for size: a page
# downloads every byte (the compile options are in the top CMakeLists.txt).
find_program(SKYHOP_PYTHON3 python3 REQUIRED)
# Pictures go out recompressed, the same pixels in fewer bytes.
find_program(SKYHOP_ZOPFLIPNG zopflipng REQUIRED)
set(SKYHOP_WEB_ASSETS ${CMAKE_BINARY_DIR}/web-assets)
set(SKYHOP_WEB_SOUNDS ${CMAKE_BINARY_DIR}/web-sounds)
set(_converter ${PROJECT_SOURCE_DIR}/cmake/steps/glsl_es.py)

file(GLOB_RECURSE _assets CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/assets
     ${PROJECT_SOURCE_DIR}/assets/*)
set(_staged)
foreach(_asset IN LISTS _assets)
  set(_in ${PROJECT_SOURCE_DIR}/assets/${_asset})
  set(_out ${SKYHOP_WEB_ASSETS}/${_asset})
  if(_asset MATCHES "^sounds/")
    string(REGEX REPLACE "^sounds/" "${SKYHOP_WEB_SOUNDS}/" _out ${_asset})
  endif()
  if(_asset MATCHES "^shaders/")
    add_custom_command(OUTPUT ${_out} COMMAND ${SKYHOP_PYTHON3} ${_converter} ${_in} ${_out}
                       DEPENDS ${_in} ${_converter} VERBATIM)
  elseif(_asset MATCHES "\\.png$")
    get_filename_component(_dir ${_out} DIRECTORY)
    add_custom_command(OUTPUT ${_out}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${_dir}
                       COMMAND ${SKYHOP_ZOPFLIPNG} -y -m ${_in} ${_out}
                       DEPENDS ${_in} VERBATIM)
  else()
    add_custom_command(OUTPUT ${_out} COMMAND ${CMAKE_COMMAND} -E copy ${_in} ${_out}
                       DEPENDS ${_in} VERBATIM)
  endif()
  list(APPEND _staged ${_out})
endforeach()
# Whatever else lies in the staging folders (left by an earlier layout)
# would be bundled too.
file(GLOB_RECURSE _lying ${SKYHOP_WEB_ASSETS}/* ${SKYHOP_WEB_SOUNDS}/*)
foreach(_file IN LISTS _lying)
  if(NOT _file IN_LIST _staged)
    file(REMOVE ${_file})
  endif()
endforeach()
add_custom_target(skyhop_web_assets DEPENDS ${_staged})
add_dependencies(skyhop skyhop_web_assets)

# Chromium compiles a script so marked while it downloads, off the page's
# thread, instead of each function at its first call: nearly all of
# skyhop.js runs at start-up. The mark must be the script's first line.
set(SKYHOP_COMPILE_HINT ${CMAKE_BINARY_DIR}/compile-hint.js)
file(WRITE ${SKYHOP_COMPILE_HINT} "//# allFunctionsCalledOnLoad\n")

# The game reads ./assets/... from the working folder, which is / in the page.
target_link_options(skyhop PRIVATE
  # Quoted: a build folder's path may hold spaces.
  "SHELL:--preload-file \"${SKYHOP_WEB_ASSETS}@/assets\""
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1
  -sMALLOC=emmalloc  # smaller than the default allocator, and the game allocates little
  # The page adds the sounds, and calls main itself to hear its status.
  -sEXPORTED_RUNTIME_METHODS=FS_createPath,FS_createDataFile,ccall
  # Each round is a new instance of the game: createSkyhop(module).
  -sMODULARIZE=1 -sEXPORT_NAME=createSkyhop
  -sEXIT_RUNTIME=1
  # main waits for the page between the steps of start-up and between
  # frames, carried over by Asyncify. Only what waits is rewritten to wait:
  # no callback called through a pointer (keys, sound) ever waits, and
  # counting them would rewrite every function (the wasm half as large
  # again, and slower).
  -sASYNCIFY=1 -sASYNCIFY_IGNORE_INDIRECT=1
  # The game uses no WebGL extension: enabling every one the browser has
  # took a tenth of a second and more on a slow phone.
  -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
  "SHELL:--extern-pre-js \"${SKYHOP_COMPILE_HINT}\"")
set_property(TARGET skyhop APPEND PROPERTY LINK_DEPENDS ${_staged} ${SKYHOP_COMPILE_HINT})

# The yardstick for the benchmark: the same window, cleared and swapped.
add_executable(skyhop-bare-loop bench/bare_loop.cpp)
target_link_libraries(skyhop-bare-loop PRIVATE skyhop_core skyhop_warnings)
target_link_options(skyhop-bare-loop PRIVATE -sENVIRONMENT=web)
