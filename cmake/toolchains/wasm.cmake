# Cross build for WebAssembly with the distribution's Emscripten, for node:
# every program becomes one .js file with the module inside, which ctest runs
# with node. Emscripten's own platform file does the compiler set-up; this
# file adds what a command-line program under node needs, or, with
# -DBUILD_WEB=ON (the web preset), what the web pages need in a browser.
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
if(BUILD_WEB)
    # The web pages (BUILD_WEB): for a browser, the .wasm inside the .js so
    # that a page opens from file://, memory growing for large terrain files.
    set(CMAKE_EXE_LINKER_FLAGS_INIT "-sENVIRONMENT=web -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1")
else()
    # ENVIRONMENT=node, SINGLE_FILE: the .wasm travels inside the .js (node
    # would otherwise try to fetch it as a URL). NODERAWFS: files and standard
    # streams are the host's own, so the programs read terrain files and
    # write traces like native ones. EXIT_RUNTIME: exit() flushes stdio and
    # returns its status to node. Memory grows on demand, like a native heap.
    # wasm-exit.js: a crash ends with status 134, not with exit(1)'s 1.
    set(CMAKE_EXE_LINKER_FLAGS_INIT
        "-sENVIRONMENT=node -sSINGLE_FILE=1 -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 --pre-js ${WASM_TOOLCHAIN_DIR}/wasm-exit.js")
endif()

# Libraries only from Emscripten's sysroot and from what cmake/DebianDeps.cmake
# builds.
