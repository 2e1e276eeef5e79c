# Installs the build into a fresh prefix and checks that every file the desktop needs is there.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
    RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
set(expected
    bin/ostrevane
    lib/ostrevane/ostrevane-gui
    share/applications/ostrevane.desktop
    share/metainfo/org.ostrevane.Ostrevane.metainfo.xml
    share/icons/hicolor/16x16/apps/ostrevane.png
    share/icons/hicolor/32x32/apps/ostrevane.png
    share/icons/hicolor/48x48/apps/ostrevane.png
    share/icons/hicolor/128x128/apps/ostrevane.png
    share/icons/hicolor/scalable/apps/ostrevane.svg
    share/man/man1/ostrevane.1.gz
    share/doc/ostrevane/copyright)
foreach(file IN LISTS expected)
    if(NOT EXISTS ${PREFIX}/${file})
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()
execute_process(COMMAND desktop-file-validate ${PREFIX}/share/applications/ostrevane.desktop
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the installed desktop entry does not validate")
endif()
