# The browser build (emscripten): the engine and the game as static libraries, the web host page
# program, and the headless host for Node (the same --dump as the native build, for comparisons).
# The libraries come from scripts/web-deps as plain archives in SP_WEB_DEPS, linked by path:
# emscripten's own ports would be downloaded.
if(NOT SP_WEB_DEPS)
  message(FATAL_ERROR "SP_WEB_DEPS must name the prefix that scripts/web-deps built")
endif()
set(SP_WEB_LIBS
  ${SP_WEB_DEPS}/lib/libSDL2_ttf.a ${SP_WEB_DEPS}/lib/libSDL2_mixer.a ${SP_WEB_DEPS}/lib/libSDL2_image.a
  ${SP_WEB_DEPS}/lib/libSDL2.a ${SP_WEB_DEPS}/lib/libfreetype.a ${SP_WEB_DEPS}/lib/libtinyxml2.a
  ${SP_WEB_DEPS}/lib/libsqlite3.a ${SP_WEB_DEPS}/lib/libz.a)
set(SP_WEB_OPT -O2 CACHE STRING "Optimisation of the browser build")

set(SP_SOURCE_ROOT "${CMAKE_SOURCE_DIR}/")
# The engine cannot see the game (no Classes/ on its include path); the game links it.
file(GLOB_RECURSE SP_ENGINE_SOURCES CONFIGURE_DEPENDS engine/src/*.cpp)
add_library(silentpetal_engine STATIC ${SP_ENGINE_SOURCES})
target_include_directories(silentpetal_engine PUBLIC engine/include PRIVATE engine/src)
target_include_directories(silentpetal_engine SYSTEM PUBLIC ${SP_WEB_DEPS}/include/SDL2 ${SP_WEB_DEPS}/include)
target_compile_options(silentpetal_engine PRIVATE ${SP_WARNINGS})
target_compile_options(silentpetal_engine PUBLIC ${SP_WEB_OPT})
target_compile_definitions(silentpetal_engine PUBLIC SP_SOURCE_ROOT="${SP_SOURCE_ROOT}")
target_link_libraries(silentpetal_engine PUBLIC ${SP_WEB_LIBS})
file(GLOB_RECURSE SP_GAME_SOURCES CONFIGURE_DEPENDS Classes/*.cpp)
add_library(silentpetal_core STATIC ${SP_GAME_SOURCES})
target_include_directories(silentpetal_core PUBLIC Classes)
target_compile_options(silentpetal_core PRIVATE ${SP_WARNINGS})
target_link_libraries(silentpetal_core PUBLIC silentpetal_engine)
# SDL 2.26 calls these JavaScript helpers; the list goes through a file because its "$" would not
# survive the build tool's and the shell's quoting.
file(WRITE ${CMAKE_BINARY_DIR}/library_funcs.json "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
target_link_options(silentpetal_core PUBLIC ${SP_WEB_OPT} -sALLOW_MEMORY_GROWTH=1
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/library_funcs.json)

# The host's parts that do not depend on how frames are driven.
set(SP_HOST_SHARED desktop/session.cpp desktop/dump.cpp desktop/options.cpp desktop/script.cpp
                   desktop/record.cpp desktop/write_log.cpp desktop/resources.cpp desktop/sdl_input.cpp
                   desktop/gamepad.cpp desktop/pad_button.cpp)

# The Node build of the desktop program, on the machine's real files: for --headless --dump runs.
file(GLOB SP_HOST_SOURCES CONFIGURE_DEPENDS desktop/*.cpp)
add_executable(silentpetal_node ${SP_HOST_SOURCES})
target_compile_options(silentpetal_node PRIVATE ${SP_WARNINGS})
target_link_libraries(silentpetal_node PRIVATE silentpetal_core)
target_compile_definitions(silentpetal_node PRIVATE SP_DEFAULT_RESOURCE_ROOT="${CMAKE_SOURCE_DIR}/resources")
target_link_options(silentpetal_node PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sENVIRONMENT=node)
set_target_properties(silentpetal_node PROPERTIES SUFFIX .js)

# The page's program: the resources are packaged beside it (web/package.cmake does that in scripts/web).
file(GLOB SP_WEB_SOURCES CONFIGURE_DEPENDS web/*.cpp)
add_executable(silentpetal_web ${SP_WEB_SOURCES} ${SP_HOST_SHARED})
target_include_directories(silentpetal_web PRIVATE desktop)
target_compile_options(silentpetal_web PRIVATE ${SP_WARNINGS})
target_link_libraries(silentpetal_web PRIVATE silentpetal_core)
target_link_options(silentpetal_web PRIVATE -lidbfs.js -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=0
  --pre-js ${CMAKE_SOURCE_DIR}/web/page/pre.js "-sEXPORTED_RUNTIME_METHODS=[UTF8ToString]")
set_target_properties(silentpetal_web PROPERTIES LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/page/pre.js)
set_target_properties(silentpetal_web PROPERTIES SUFFIX .js OUTPUT_NAME silentpetal)
