# Generates the OpenGL 3.3 core loader with Debian's glad 2 generator at
# configure time, offline (--reproducible) and with no extensions. The
# generated files live in the build tree only.
# Debian's generator first; elsewhere (Windows) whatever glad is on the PATH.
find_program(GLAD_EXECUTABLE glad PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT GLAD_EXECUTABLE AND NOT EXISTS /usr/bin/python3)
  find_program(GLAD_EXECUTABLE glad)
endif()
if(GLAD_EXECUTABLE)
  set(_glad_cmd ${GLAD_EXECUTABLE})
else()
  # The python3 first on PATH may be another interpreter without glad.
  find_program(GLAD_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
  set(_glad_cmd ${GLAD_PYTHON} -m glad)
endif()

set(GLAD_DIR ${CMAKE_BINARY_DIR}/glad)
if(NOT EXISTS ${GLAD_DIR}/src/gl.c)
  execute_process(
    COMMAND ${_glad_cmd} --api gl:core=3.3 --extensions= --out-path ${GLAD_DIR}
            --reproducible --quiet c
    RESULT_VARIABLE _glad_result OUTPUT_QUIET ERROR_VARIABLE _glad_err)
  if(NOT _glad_result EQUAL 0 OR NOT EXISTS ${GLAD_DIR}/src/gl.c)
    message(FATAL_ERROR "glad could not generate the GL loader (Debian: python3-glad):\n${_glad_err}")
  endif()
endif()

add_library(skyhop_glad STATIC ${GLAD_DIR}/src/gl.c)
target_include_directories(skyhop_glad SYSTEM PUBLIC ${GLAD_DIR}/include)
target_link_libraries(skyhop_glad PUBLIC ${CMAKE_DL_LIBS})
