# Checks the Debian package CPack made: its name, its fields, every file a desktop and a user
# need, and that its copyright file states the licence its metainfo states.
#   PACKAGE  the .deb;  VERSION  the project's version;  WORK  a scratch folder
function(run output)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE text
        ERROR_VARIABLE error)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${ARGN} failed: ${error}")
    endif()
    set(${output} "${text}" PARENT_SCOPE)
endfunction()

if(NOT EXISTS ${PACKAGE})
    message(FATAL_ERROR "no package at ${PACKAGE}")
endif()

run(fields dpkg-deb --field ${PACKAGE} Package Version Architecture)
run(arch dpkg --print-architecture)
string(STRIP "${arch}" arch)
foreach(expected "Package: ostrevane" "Version: ${VERSION}" "Architecture: ${arch}")
    string(FIND "${fields}" "${expected}\n" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the package's fields lack '${expected}':\n${fields}")
    endif()
endforeach()

# The libraries the program links, each with the lowest version it needs, as dpkg-shlibdeps
# writes them.
run(depends dpkg-deb --field ${PACKAGE} Depends)
foreach(library libqt6core6 libqt6gui6 libqt6widgets6 libc6)
    if(NOT depends MATCHES "(^|, )${library}[^,]* \\(>= [^)]+\\)")
        message(FATAL_ERROR "Depends names no '${library} (>= ...)': ${depends}")
    endif()
endforeach()

run(contents dpkg-deb --contents ${PACKAGE})
set(expected
    usr/bin/ostrevane
    usr/lib/ostrevane/ostrevane-gui
    usr/share/applications/ostrevane.desktop
    usr/share/metainfo/org.ostrevane.Ostrevane.metainfo.xml
    usr/share/icons/hicolor/16x16/apps/ostrevane.png
    usr/share/icons/hicolor/32x32/apps/ostrevane.png
    usr/share/icons/hicolor/48x48/apps/ostrevane.png
    usr/share/icons/hicolor/128x128/apps/ostrevane.png
    usr/share/icons/hicolor/scalable/apps/ostrevane.svg
    usr/share/man/man1/ostrevane.1.gz
    usr/share/doc/ostrevane/copyright
    usr/share/doc/ostrevane/changelog.gz)
foreach(file IN LISTS expected)
    if(NOT contents MATCHES " \\./${file}\n")
        message(FATAL_ERROR "not in the package: ${file}\n${contents}")
    endif()
endforeach()
foreach(program usr/bin/ostrevane usr/lib/ostrevane/ostrevane-gui)
    if(NOT contents MATCHES "-rwxr-xr-x root/root [^\n]* \\./${program}\n")
        message(FATAL_ERROR "${program} is not an executable owned by root:\n${contents}")
    endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
run(ignored dpkg-deb -x ${PACKAGE} ${WORK})
file(READ ${WORK}/usr/share/metainfo/org.ostrevane.Ostrevane.metainfo.xml metainfo)
if(NOT metainfo MATCHES "<project_license>([^<]+)</project_license>")
    message(FATAL_ERROR "the packaged metainfo states no licence")
endif()
set(license ${CMAKE_MATCH_1})
if(NOT metainfo MATCHES "<release version=\"${VERSION}\"")
    message(FATAL_ERROR "the metainfo's release is not ${VERSION}")
endif()
file(READ ${WORK}/usr/share/doc/ostrevane/copyright copyright)
string(FIND "${copyright}" "\nFiles: *\n" files_at)
string(FIND "${copyright}" "\nLicense: ${license}\n" license_at)
if(files_at EQUAL -1 OR NOT license_at GREATER files_at)
    message(FATAL_ERROR "the copyright file does not state the licence ${license}:\n${copyright}")
endif()
run(page zcat ${WORK}/usr/share/man/man1/ostrevane.1.gz)
if(NOT page MATCHES "^\\.TH OSTREVANE 1 [^\n]*\"Ostrevane ${VERSION}\"")
    message(FATAL_ERROR "the manual page does not name version ${VERSION}")
endif()
file(REMOVE_RECURSE ${WORK})
