# The third-party libraries of a cross build (GoogleTest, libjpeg-turbo,
# and freeglut where the programs that draw are built), compiled for the
# target from Debian's source packages when the project is configured, so
# that find_package and the imported targets below see them as they see the
# machine's own packages in a native build. A native build uses Debian's
# binary packages instead.
#
# Everything lives in BUILD/deps: the unpacked sources (src), the libraries'
# build trees and logs (build) and the installed headers and libraries
# (prefix). A library is built again only when its stamp changes: its
# version, its configure arguments, the compiler's version and the contents
# of the toolchain files.
#
# Why at configure time and not as ExternalProject: find_package runs at
# configure time, so an ExternalProject would need a superbuild around the
# project, which hides the project's own tests from ctest and IDEs; and its
# stamps do not see a changed toolchain file.

# The versions: cmake/versions.env, which the scripts read too.
set(_versions_file ${PROJECT_SOURCE_DIR}/cmake/versions.env)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_versions_file})
file(STRINGS ${_versions_file} _versions REGEX "^[A-Z_]+=")
foreach(_line IN LISTS _versions)
    string(REGEX MATCH "^([A-Z_]+)=(.*)$" _ "${_line}")
    set(${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
endforeach()
foreach(_name DEBIAN_GTEST_VERSION DEBIAN_JPEG_VERSION DEBIAN_FREEGLUT_VERSION)
    if(NOT ${_name})
        message(FATAL_ERROR "${_versions_file} sets no ${_name}")
    endif()
endforeach()

set(DEBIAN_DEPS_DIR ${CMAKE_BINARY_DIR}/deps)
set(DEBIAN_DEPS_PREFIX ${DEBIAN_DEPS_DIR}/prefix)

# The toolchain file and the files it names in TOOLCHAIN_HELPERS (such as
# wasm-exit.js), with the compiler's version.
function(_debian_deps_toolchain_hash out)
    set(text "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}")
    foreach(file IN LISTS CMAKE_TOOLCHAIN_FILE TOOLCHAIN_HELPERS)
        file(READ ${file} contents)
        string(APPEND text "${contents}")
    endforeach()
    string(SHA256 hash "${text}")
    set(${out} ${hash} PARENT_SCOPE)
endfunction()

# Runs one step of a library's build into its log; on failure shows the
# log's end and stops the configuration.
function(_debian_deps_run name log)
    execute_process(COMMAND ${ARGN} OUTPUT_FILE ${log}.part ERROR_FILE ${log}.part RESULT_VARIABLE status)
    file(READ ${log}.part text)
    file(APPEND ${log} "${text}")
    file(REMOVE ${log}.part)
    if(NOT status EQUAL 0)
        string(LENGTH "${text}" length)
        if(length GREATER 6000)
            math(EXPR start "${length} - 6000")
            string(SUBSTRING "${text}" ${start} -1 text)
        endif()
        message(FATAL_ERROR "${text}\nbuilding ${name} for ${CMAKE_SYSTEM_NAME} failed (log: ${log})")
    endif()
endfunction()

# debian_source(PACKAGE VERSION OUT): the unpacked source package, fetched
# once into BUILD/deps/src.
function(debian_source package version out)
    execute_process(
        COMMAND ${PROJECT_SOURCE_DIR}/scripts/debian-source.sh ${package} ${version} ${DEBIAN_DEPS_DIR}/src
        OUTPUT_VARIABLE dir OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "could not fetch Debian's source package ${package} ${version}")
    endif()
    set(${out} ${dir} PARENT_SCOPE)
endfunction()

# debian_dep(NAME VERSION [TARGET T] [INSTALL_FILES F...] ARGS A...):
# builds the library NAME into the prefix unless its stamp is current.
# Without TARGET, its own install step installs it; with TARGET only that
# target is built and INSTALL_FILES (paths in its source or build tree, the
# first directory component naming which: src/ or build/) are copied.
function(debian_dep name version)
    cmake_parse_arguments(PARSE_ARGV 2 dep "" "TARGET" "INSTALL_FILES;ARGS")
    _debian_deps_toolchain_hash(toolchainHash)
    set(stamp "${version} ${dep_TARGET} ${dep_ARGS} ${toolchainHash}")
    set(stampFile ${DEBIAN_DEPS_PREFIX}/.${name}.stamp)
    if(EXISTS ${stampFile})
        file(READ ${stampFile} old)
        if(old STREQUAL stamp)
            return()
        endif()
    endif()

    string(TIMESTAMP started "%s")
    # On standard error, which the make targets show: this takes minutes.
    message(NOTICE "Building ${name} ${version} for ${CMAKE_SYSTEM_NAME} from Debian's source package")
    debian_source(${name} ${version} src)
    set(build ${DEBIAN_DEPS_DIR}/build/${name})
    set(log ${DEBIAN_DEPS_DIR}/build/${name}.log)
    file(REMOVE_RECURSE ${build})
    file(REMOVE ${log})
    file(MAKE_DIRECTORY ${build})
    set(jobs $ENV{CMAKE_BUILD_PARALLEL_LEVEL})
    if(NOT jobs)
        set(jobs 2)
    endif()
    _debian_deps_run(${name} ${log} ${CMAKE_COMMAND} -S ${src} -B ${build} -G "Unix Makefiles"
        -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_INSTALL_PREFIX=${DEBIAN_DEPS_PREFIX} ${dep_ARGS})
    if(dep_TARGET)
        _debian_deps_run(${name} ${log} ${CMAKE_COMMAND} --build ${build} -j ${jobs} --target ${dep_TARGET})
        foreach(file IN LISTS dep_INSTALL_FILES)
            string(REGEX REPLACE "^src/" "${src}/" file ${file})
            string(REGEX REPLACE "^build/" "${build}/" file ${file})
            if(file MATCHES "\\.a$")
                file(COPY ${file} DESTINATION ${DEBIAN_DEPS_PREFIX}/lib)
            else()
                file(COPY ${file} DESTINATION ${DEBIAN_DEPS_PREFIX}/include)
            endif()
        endforeach()
    else()
        _debian_deps_run(${name} ${log} ${CMAKE_COMMAND} --build ${build} -j ${jobs} --target install)
    endif()
    file(WRITE ${stampFile} "${stamp}")
    string(TIMESTAMP finished "%s")
    math(EXPR seconds "${finished} - ${started}")
    message(NOTICE "Built ${name} ${version} for ${CMAKE_SYSTEM_NAME} in ${seconds} s")
endfunction()

# What this configuration needs, for its target.
function(debian_deps_build)
    # The toolchain's flags reach only a new cache: a build directory
    # configured with other toolchain files must start afresh.
    _debian_deps_toolchain_hash(toolchainHash)
    if(DEBIAN_DEPS_TOOLCHAIN_HASH AND NOT DEBIAN_DEPS_TOOLCHAIN_HASH STREQUAL toolchainHash)
        message(FATAL_ERROR "The toolchain files changed since ${CMAKE_BINARY_DIR} was configured: "
            "configure it again with --fresh.")
    endif()
    set(DEBIAN_DEPS_TOOLCHAIN_HASH ${toolchainHash} CACHE INTERNAL "")

    set(common "")
    if(EMSCRIPTEN)
        # Emscripten links slowly: the libraries' configure checks only compile.
        list(APPEND common -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY)
    endif()

    if(BUILD_TESTING)
        set(args ${common} -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON)
        if(EMSCRIPTEN)
            # No threads under node: GoogleTest then needs none.
            list(APPEND args -Dgtest_disable_pthreads=ON)
        endif()
        debian_dep(googletest ${DEBIAN_GTEST_VERSION} ARGS ${args})
    endif()

    # The library alone, static, with the libjpeg 6b interface that Debian
    # ships. Arm64 gets its NEON code and Windows its x86-64 code (nasm) as
    # in Debian's packages; the library has none for WebAssembly. The
    # accurate integer DCT that the decoder uses gives the same samples with
    # and without it.
    set(args ${common} -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF)
    if(EMSCRIPTEN)
        list(APPEND args -DWITH_SIMD=OFF)
    elseif(WIN32)
        list(APPEND args -DWITH_SIMD=ON -DREQUIRE_SIMD=ON -DCMAKE_ASM_NASM_COMPILER=nasm)
    endif()
    debian_dep(libjpeg-turbo ${DEBIAN_JPEG_VERSION} TARGET jpeg-static ARGS ${args}
        INSTALL_FILES build/libjpeg.a build/jconfig.h src/jpeglib.h src/jmorecfg.h src/jerror.h)

    if(BUILD_GUI AND WIN32)
        # A GLUT replacement (GL/glut.h, libglut.a), as on Linux.
        debian_dep(freeglut ${DEBIAN_FREEGLUT_VERSION} ARGS
            -DFREEGLUT_BUILD_SHARED_LIBS=OFF -DFREEGLUT_BUILD_STATIC_LIBS=ON
            -DFREEGLUT_BUILD_DEMOS=OFF -DFREEGLUT_REPLACE_GLUT=ON)
    endif()

endfunction()

debian_deps_build()
list(APPEND CMAKE_PREFIX_PATH ${DEBIAN_DEPS_PREFIX})
list(APPEND CMAKE_FIND_ROOT_PATH ${DEBIAN_DEPS_PREFIX})
