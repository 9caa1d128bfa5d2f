# The zip for Windows users (scripts/windows-zip.sh), built with the
# programs: BUILD/particle-demos-windows-x64.zip. CPack is not used: its
# archives carry the files' dates, so two builds would differ.
set(WINDOWS_ZIP ${CMAKE_BINARY_DIR}/particle-demos-windows-x64.zip)
set(windowsZipInputs ${PROJECT_SOURCE_DIR}/apps/glider/data/terrain.jpg ${PROJECT_SOURCE_DIR}/apps/windows-readme.txt)
add_custom_command(OUTPUT ${WINDOWS_ZIP}
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/windows-zip.sh ${WINDOWS_ZIP} $<TARGET_FILE:flag> $<TARGET_FILE:glider>
            ${windowsZipInputs}
    DEPENDS flag glider ${windowsZipInputs} ${PROJECT_SOURCE_DIR}/scripts/windows-zip.sh
    VERBATIM)
add_custom_target(windows_zip ALL DEPENDS ${WINDOWS_ZIP})
