# SPDX-License-Identifier: GPL-3.0-or-later
# Everything that turns the built programs into a package: the message
# catalogues, the manual pages, the install layout, the Debian package and
# the tarball, and the tests of all of these.
#
#   cmake --install BUILD [--prefix /usr]      (DESTDIR is honoured)
#   cpack -G DEB    or    cpack -G TGZ         (from BUILD)

include(GNUInstallDirs)

find_program(GZIP_PROGRAM gzip REQUIRED)
# Compresses input into output at build time. -n leaves the name and time
# out of the header, so that the file is the same from one build to the
# next.
function(lexora_gzip input output)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -DGZIP=${GZIP_PROGRAM} -DINPUT=${input}
                -DOUTPUT=${output} -P ${CMAKE_SOURCE_DIR}/cmake/gzip.cmake
        DEPENDS ${input} ${CMAKE_SOURCE_DIR}/cmake/gzip.cmake
        COMMENT "Compressing ${input}"
        VERBATIM)
endfunction()

# Directories made by the install are the same whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)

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

install(TARGETS translitor lat2cyr pagefetch RUNTIME
        DESTINATION ${CMAKE_INSTALL_BINDIR})
# lat2cyr's word lists, where it looks for them from bin/.
install(FILES ${LEXORA_LAT2CYR_LISTS}
        DESTINATION ${LEXORA_INSTALL_DATADIR})
install(TARGETS hostname RUNTIME
        DESTINATION ${LEXORA_INSTALL_PKGLIBEXECDIR})
# A stripped program loses the compiler's notes in .comment too, as in
# Debian's own packages.
install(CODE "
if(CMAKE_INSTALL_DO_STRIP)
    foreach(program ${CMAKE_INSTALL_BINDIR}/translitor
                    ${CMAKE_INSTALL_BINDIR}/lat2cyr
                    ${CMAKE_INSTALL_BINDIR}/pagefetch
                    ${LEXORA_INSTALL_PKGLIBEXECDIR}/hostname)
        set(path \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${program})
        execute_process(
            COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment \${path}
            RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR \"objcopy failed on \${path}\")
        endif()
    endforeach()
endif()")
foreach(language ${LEXORA_LINGUAS})
    install(FILES
            ${LEXORA_CATALOGUE_TREE}/${language}/LC_MESSAGES/lexora-tools.mo
            DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES)
endforeach()
install(FILES completions/translitor completions/lat2cyr completions/pagefetch
        DESTINATION ${LEXORA_INSTALL_COMPLETIONSDIR})
# zsh and fish look in these directories for the completions that packages
# bring; the hostname ones are bound to the program's full path.
install(FILES completions/zsh/_translitor completions/zsh/_lat2cyr
              completions/zsh/_pagefetch completions/zsh/_lexora-tools-hostname
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES completions/fish/translitor.fish completions/fish/lat2cyr.fish
              completions/fish/pagefetch.fish completions/fish/hostname.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
# The documents, compressed as Debian's policy asks. The change log is
# NEWS in Debian's format, made below from the package's identity.
# NEWS itself stands beside it, as users look for it.
set(doc_dir ${CMAKE_BINARY_DIR}/doc)
set(documents)
foreach(document ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/NEWS
                 ${doc_dir}/changelog)
    get_filename_component(name ${document} NAME)
    lexora_gzip(${document} ${doc_dir}/${name}.gz)
    list(APPEND documents ${doc_dir}/${name}.gz)
endforeach()
add_custom_target(documents ALL DEPENDS ${documents})
install(FILES packaging/copyright ${documents}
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
add_custom_command(
    OUTPUT ${doc_dir}/changelog
    COMMAND ${CMAKE_COMMAND} -DNEWS=${CMAKE_SOURCE_DIR}/NEWS
            -DOUTPUT=${doc_dir}/changelog -DPACKAGE=${CPACK_PACKAGE_NAME}
            -DMAINTAINER=${CPACK_PACKAGE_CONTACT}
            -P ${CMAKE_SOURCE_DIR}/cmake/changelog.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/NEWS ${CMAKE_SOURCE_DIR}/cmake/changelog.cmake
    COMMENT "Writing the change log from NEWS"
    VERBATIM)
set(CPACK_PACKAGE_HOMEPAGE_URL ${homepage}/)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Serbian script filters both ways, URL fetcher with fallback, host name")
# Debian shows the description as it stands, so its lines are kept short.
set(CPACK_PACKAGE_DESCRIPTION
"Four small command-line programs that share one command-line frame and
Serbian message catalogues in Cyrillic and Latin script.

 * translitor rewrites Serbian Cyrillic text in Latin script, in the
   encoding of the locale.
 * lat2cyr rewrites Serbian Latin text in Cyrillic script, keeping Latin
   what Serbian writes in Latin (placeholders, markup, URLs, names); it
   also converts the translations of a PO file.
 * pagefetch prints the document at a URL through wget, lynx or curl,
   or a local file when none of them delivers it.
 * hostname prints the machine's host name in four forms. It is installed
   in /usr/libexec/lexora-tools, so that it never replaces the system's
   hostname.

All four answer --help and --version, and print their messages in
Serbian in a Serbian locale.")
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
# The library dependencies are read from the programs themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# pagefetch's job is to run one of these; without any of them it can only
# print the local file.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "wget | curl | lynx")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# lat2cyr's word sets are data made from the dictionaries of other
# packages, whose source packages and versions Built-Using names. They are
# read from dpkg when the dictionaries are a package's, and read again
# when the dictionaries change.
find_program(LEXORA_DPKG_QUERY dpkg-query)
set(built_using)
foreach(name sr_Latn_RS sr_RS en_US)
    set(dictionary ${LEXORA_HUNSPELL_DIR}/${name}.dic)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 ${dictionary})
    if(NOT LEXORA_DPKG_QUERY)
        continue()
    endif()
    file(REAL_PATH ${dictionary} dictionary)
    execute_process(COMMAND ${LEXORA_DPKG_QUERY} --search ${dictionary}
                    OUTPUT_VARIABLE owner ERROR_QUIET RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT owner MATCHES "^([^:, ]+)(:[^:, ]+)?: ")
        continue()
    endif()
    execute_process(COMMAND ${LEXORA_DPKG_QUERY} --show
                            "--showformat=\${source:Package} (= \${source:Version})"
                            ${CMAKE_MATCH_1}
                    OUTPUT_VARIABLE source ERROR_QUIET RESULT_VARIABLE status)
    if(status EQUAL 0 AND source MATCHES "^[a-z0-9][a-z0-9.+-]* \\(= [^)]+\\)$")
        list(APPEND built_using "${source}")
    endif()
endforeach()
list(REMOVE_DUPLICATES built_using)
list(SORT built_using)
list(JOIN built_using ", " CPACK_LEXORA_BUILT_USING)
# The programs serve a package of any architecture, as dos2unix and
# moreutils do; CPack has no variable for the field, so the repacking below
# writes it.
set(CPACK_LEXORA_MULTI_ARCH foreign)

# Files the install rules leave out: the licence text for the tarball,
# which goes to systems without a copy of the licence to point to, and the
# lintian overrides for the Debian package. Then the packages are made
# reproducible: Installed-Size from the files alone, and tar members in
# sorted order.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/stage.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/repack.cmake)
set(CPACK_LEXORA_SOURCE_DIR ${CMAKE_SOURCE_DIR})
set(CPACK_LEXORA_DOCDIR ${CMAKE_INSTALL_DOCDIR})
find_program(LEXORA_TAR tar)
find_program(LEXORA_DPKG_DEB dpkg-deb)
set(CPACK_LEXORA_TAR ${LEXORA_TAR})
set(CPACK_LEXORA_DPKG_DEB ${LEXORA_DPKG_DEB})
set(CPACK_LEXORA_GZIP ${GZIP_PROGRAM})
# The source package: the files git tracks.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/packaging/source_files.cmake)
find_program(LEXORA_GIT git)
set(CPACK_LEXORA_GIT ${LEXORA_GIT})

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME lexora-tools-${PROJECT_VERSION})
# The patterns are matched against whole paths, so they start at the source
# directory: sources kept below a directory named build-something are packed
# all the same. A worktree's .git is a file, a clone's a directory. In a
# checkout, packaging/source_files.cmake adds every untracked file.
string(REGEX REPLACE "([][.+*?^$(){}|\\\\])" "\\\\\\\\\\1" source_regex
       "${CMAKE_SOURCE_DIR}")
set(CPACK_SOURCE_IGNORE_FILES "^${source_regex}/\\\\.git/"
    "^${source_regex}/\\\\.git$" "^${source_regex}/build[^/]*/"
    "^${source_regex}/\\\\.cache/")
include(CPack)

if(LEXORA_TESTS)
    include(${CMAKE_SOURCE_DIR}/tests/package.cmake)
endif()
