# Cross build for WebAssembly with the distribution's Emscripten: every
# program becomes one .js file with the module inside. The command-line
# programs and tests run under node (ctest starts them with it); the web
# pages (BUILD_WEB) run in a browser. Both kinds build in one directory, so
# the libraries are compiled once. Emscripten's own platform file does the
# compiler set-up; this file adds what each kind needs at link time.
#
#   cmake --preset wasm
set(WASM_TOOLCHAIN_DIR ${CMAKE_CURRENT_LIST_DIR})
find_program(EMCC_PROGRAM emcc REQUIRED)
get_filename_component(EMCC_PROGRAM ${EMCC_PROGRAM} REALPATH)
get_filename_component(EMSCRIPTEN_ROOT_PATH ${EMCC_PROGRAM} DIRECTORY)
include(${EMSCRIPTEN_ROOT_PATH}/cmake/Modules/Platform/Emscripten.cmake)

# The JavaScript optimiser of the link step finds its parser module with the
# distribution's node only through NODE_PATH.
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)

find_program(NODE_PROGRAM NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${NODE_PROGRAM})

set(TOOLCHAIN_HELPERS ${WASM_TOOLCHAIN_DIR}/wasm-exit.js)
# Every program: the .wasm inside the .js (a page then opens from file://,
# and node would otherwise try to fetch it as a URL), memory growing on
# demand like a native heap.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1")
# What differs between the two kinds of program is per target (see
# CMakeLists.txt): executables run under node unless their WEB_PAGE property
# is set.
# Under node: NODERAWFS: files and standard streams are the host's own, so
# the programs read terrain files and write traces like native ones.
# EXIT_RUNTIME: exit() flushes stdio and returns its status to node.
# wasm-exit.js: a crash ends with status 134, not with exit(1)'s 1.
set(WASM_NODE_LINK_OPTIONS -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
    "SHELL:--pre-js ${WASM_TOOLCHAIN_DIR}/wasm-exit.js")
# In a browser.
set(WASM_WEB_LINK_OPTIONS -sENVIRONMENT=web)

# Libraries only from Emscripten's sysroot and from what cmake/DebianDeps.cmake
# builds.
