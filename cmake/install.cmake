# Everything that turns the built programs into a package: the message
# catalogues, the manual pages, the install layout, the Debian package and
# the tarball, and the tests of all of these.
#
#   cmake --install BUILD [--prefix /usr]      (DESTDIR is honoured)
#   cpack -G DEB    or    cpack -G TGZ         (from BUILD)

include(GNUInstallDirs)

add_subdirectory(tools)
add_subdirectory(po)
add_subdirectory(man)

if(TARGET lexora_harness)
    # The tests write catalogues with the same code that the build uses.
    target_link_libraries(lexora_harness PUBLIC lexora_mo_writer)
endif()

# hostname must never stand in for the system's hostname on anyone's PATH,
# so it lives in the package's own directory of programs that are run by
# their full name.
set(LEXORA_INSTALL_PKGLIBEXECDIR ${CMAKE_INSTALL_LIBEXECDIR}/lexora-tools)
set(LEXORA_INSTALL_COMPLETIONSDIR
    ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

install(TARGETS translitor pagefetch RUNTIME
        DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS hostname RUNTIME
        DESTINATION ${LEXORA_INSTALL_PKGLIBEXECDIR})
install(FILES ${LEXORA_MAN_PAGES}
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
foreach(language sr sr@latin)
    install(FILES
            ${LEXORA_CATALOGUE_TREE}/${language}/LC_MESSAGES/lexora-tools.mo
            DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES)
endforeach()
install(FILES completions/translitor completions/pagefetch
        DESTINATION ${LEXORA_INSTALL_COMPLETIONSDIR})
install(FILES packaging/copyright README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The catalogues are installed under the prefix, like every other file, so
# that --prefix, DESTDIR and the packages behave alike. The programs look
# them up in LEXORA_LOCALEDIR, which is compiled in; the two meet when the
# prefix is /usr, as in the Debian package.
if(NOT CMAKE_INSTALL_FULL_LOCALEDIR STREQUAL LEXORA_LOCALEDIR)
    message(STATUS "lexora-tools: catalogues install to "
            "${CMAKE_INSTALL_FULL_LOCALEDIR}, but the programs read them "
            "from ${LEXORA_LOCALEDIR}; configure with "
            "-DCMAKE_INSTALL_PREFIX=/usr, or with "
            "-DLEXORA_LOCALEDIR=${CMAKE_INSTALL_FULL_LOCALEDIR}, to have "
            "translated messages")
endif()

# Package metadata comes from the identity the programs print.
file(READ ${CMAKE_SOURCE_DIR}/frame/project.h.in project_h)
foreach(name BUG_EMAIL BUG_TRACKER_URL)
    if(NOT project_h MATCHES "${name}\\[\\][ \t\n]*=[ \t\n]*\"([^\"]*)\"")
        message(FATAL_ERROR "frame/project.h.in does not define ${name}")
    endif()
    set(project_${name} ${CMAKE_MATCH_1})
endforeach()
string(REGEX MATCH "^[a-z]+://[^/]+" homepage ${project_BUG_TRACKER_URL})

set(CPACK_PACKAGE_NAME lexora-tools)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Lexora Tools contributors")
set(CPACK_PACKAGE_CONTACT "Lexora Tools contributors <${project_BUG_EMAIL}>")
set(CPACK_PACKAGE_HOMEPAGE_URL ${homepage}/)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Serbian script filter, URL fetcher with fallback, host name reporter")
# Debian shows the description as it stands, so its lines are kept short.
set(CPACK_PACKAGE_DESCRIPTION
"Three small command-line programs that share one command-line frame and
Serbian message catalogues in Cyrillic and Latin script.

 * translitor rewrites Serbian Cyrillic text in Latin script, in the
   encoding of the locale.
 * pagefetch prints the document at a URL through wget, lynx or curl,
   or a local file when none of them delivers it.
 * hostname prints the machine's host name in four forms. It is installed
   in /usr/libexec/lexora-tools, so that it never replaces the system's
   hostname.

All three answer --help and --version, and print their messages in
Serbian in a Serbian locale.")
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
# The library dependencies are read from the programs themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# pagefetch runs whichever of these is installed; without any of them it
# prints the local file.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "wget, curl, lynx")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/\\\\.cache/")
include(CPack)

if(LEXORA_TESTS)
    include(${CMAKE_SOURCE_DIR}/tests/package.cmake)
endif()
