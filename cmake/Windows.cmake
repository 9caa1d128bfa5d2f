# Third-party libraries of the Windows cross build. GL and GLU come with
# every Windows (opengl32, glu32); freeglut and libjpeg-turbo are static
# libraries that cmake/DebianDeps.cmake builds from Debian's source packages
# into DEBIAN_DEPS_PREFIX. They are offered under the imported target names
# that the Linux build gets from find_package, so no other CMakeLists.txt
# needs to know which platform it is on.

function(windows_static_library target file)
    set(path ${DEBIAN_DEPS_PREFIX}/lib/${file})
    add_library(${target} STATIC IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES
        IMPORTED_LOCATION ${path}
        INTERFACE_INCLUDE_DIRECTORIES ${DEBIAN_DEPS_PREFIX}/include)
endfunction()

add_library(OpenGL::GL INTERFACE IMPORTED GLOBAL)
set_target_properties(OpenGL::GL PROPERTIES INTERFACE_LINK_LIBRARIES opengl32)
add_library(OpenGL::GLU INTERFACE IMPORTED GLOBAL)
set_target_properties(OpenGL::GLU PROPERTIES INTERFACE_LINK_LIBRARIES "glu32;OpenGL::GL")

windows_static_library(JPEG::JPEG libjpeg.a)

if(BUILD_GUI)
    windows_static_library(GLUT::GLUT libglut.a)
    # Built as a GLUT replacement (GL/glut.h, libglut.a), as on Linux.
    # FREEGLUT_STATIC: declarations without dllimport. The window, timer and
    # device-context calls of freeglut come from winmm and gdi32.
    set_target_properties(GLUT::GLUT PROPERTIES
        INTERFACE_COMPILE_DEFINITIONS FREEGLUT_STATIC
        INTERFACE_LINK_LIBRARIES "OpenGL::GL;winmm;gdi32")
endif()

# One self-contained .exe per program: the C and C++ runtimes of GCC and its
# thread library linked in, so that the programs import system DLLs only.
# Without symbols, and without the link time in the header: the same
# sources give the same files.
add_link_options(-static -static-libgcc -static-libstdc++ -s -Wl,--no-insert-timestamp)
