# cmake -DROOT=DIR [-DWRITE=ON] -P viewer/web/ExportsTable.cmake
#
# Holds docs/web.md's table of the pages' exports to exports.json, which it
# is generated from: the table between the two marker lines must be the
# generated one (WRITE=ON writes it there). Also holds the pages' own
# scripts to the generated wrappers: none calls an export by its module
# name (Module['_demo_…'], ccall('demo_…')), so that a function the table
# lacks cannot be reached, nor one the scripts reach left out of it.
include(${CMAKE_CURRENT_LIST_DIR}/PageExports.cmake)

set(json ${ROOT}/viewer/web/exports.json)
set(doc ${ROOT}/docs/web.md)
set(begin "<!-- The exports: generated from viewer/web/exports.json (cmake -DROOT=. -DWRITE=ON -P viewer/web/ExportsTable.cmake) -->")
set(end "<!-- End of the exports -->")

page_exports_markdown(${json} table)
file(READ ${doc} text)
string(FIND "${text}" "${begin}\n" from)
string(FIND "${text}" "${end}" to)
if(from LESS 0 OR to LESS from)
    message(FATAL_ERROR "docs/web.md has no table of the exports between '${begin}' and '${end}'")
endif()
string(LENGTH "${begin}\n" beginLength)
math(EXPR tableStart "${from} + ${beginLength}")
math(EXPR tableLength "${to} - ${tableStart}")
string(SUBSTRING "${text}" ${tableStart} ${tableLength} shown)
if(NOT shown STREQUAL table)
    if(WRITE)
        string(SUBSTRING "${text}" 0 ${tableStart} head)
        string(SUBSTRING "${text}" ${to} -1 tail)
        file(WRITE ${doc} "${head}${table}${tail}")
        message(STATUS "docs/web.md: the table of the exports written")
    else()
        message(FATAL_ERROR "docs/web.md's table of the exports is not the one exports.json gives: run "
                            "cmake -DROOT=. -DWRITE=ON -P viewer/web/ExportsTable.cmake\nExpected:\n${table}")
    endif()
endif()

file(GLOB scripts ${ROOT}/viewer/web/*.js ${ROOT}/apps/*/web/*.js)
foreach(script IN LISTS scripts)
    file(READ ${script} source)
    string(REGEX MATCH "Module\\[['\"]_[a-z]+_[a-z_]*|ccall\\(['\"][a-z_]+" direct "${source}")
    if(direct)
        message(FATAL_ERROR "${script} calls an export by its module name (${direct}): use calls.NAME")
    endif()
endforeach()
