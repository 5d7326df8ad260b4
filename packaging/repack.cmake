# SPDX-License-Identifier: GPL-3.0-or-later
# Run by CPack on each package it has made, to make it reproducible: two
# builds of the same sources with the same SOURCE_DATE_EPOCH give the same
# bytes, whatever directory and file system they are built in.
#
# - CPack counts the sizes of the directories in Installed-Size, and they
#   differ between file systems (4096 bytes on ext4, a few dozen on tmpfs):
#   the Debian package is rebuilt with the size of its files alone.
# - CPack writes the members of a tarball in the order the file system
#   lists them: the tarball is rewritten in sorted order.
# - CPack has no variable for the Multi-Arch field of the control file: it
#   is written here, after Architecture, from CPACK_LEXORA_MULTI_ARCH; nor
#   for Built-Using, written before Description from
#   CPACK_LEXORA_BUILT_USING.
# - CPack makes its staging directories with the builder's umask, 0700
#   under umask 077: every member gets u+rwX and go+rX, and loses go-w, so
#   that directories and programs are 0755 and other files 0644 whatever
#   the umask.

function(check_status what)
    foreach(status ${ARGN})
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "${what} failed (${status})")
        endif()
    endforeach()
endfunction()

function(repack_deb package)
    if(NOT CPACK_LEXORA_DPKG_DEB)
        message(FATAL_ERROR "dpkg-deb is needed to make the Debian package")
    endif()
    set(tree ${CPACK_TOPLEVEL_DIRECTORY}/repack)
    file(REMOVE_RECURSE ${tree})
    execute_process(COMMAND ${CPACK_LEXORA_DPKG_DEB} --raw-extract
                            ${package} ${tree}
                    RESULT_VARIABLE status)
    check_status("dpkg-deb --raw-extract ${package}" ${status})

    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${tree}
         ${tree}/*)
    set(bytes 0)
    foreach(file ${files})
        if(NOT file MATCHES "^DEBIAN/")
            file(SIZE ${tree}/${file} size)
            math(EXPR bytes "${bytes} + ${size}")
        endif()
    endforeach()
    math(EXPR kib "(${bytes} + 1023) / 1024")

    file(READ ${tree}/DEBIAN/control control)
    string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n"
           "\nInstalled-Size: ${kib}\n" fixed "${control}")
    if(fixed STREQUAL control AND
       NOT control MATCHES "\nInstalled-Size: ${kib}\n")
        message(FATAL_ERROR "no Installed-Size in the control file")
    endif()
    if(CPACK_LEXORA_MULTI_ARCH AND NOT fixed MATCHES "(^|\n)Multi-Arch: ")
        string(REGEX REPLACE "(^|\n)(Architecture: [^\n]*\n)"
               "\\1\\2Multi-Arch: ${CPACK_LEXORA_MULTI_ARCH}\n"
               fixed "${fixed}")
        if(NOT fixed MATCHES "(^|\n)Multi-Arch: ")
            message(FATAL_ERROR "no Architecture in the control file")
        endif()
    endif()
    if(CPACK_LEXORA_BUILT_USING AND NOT fixed MATCHES "(^|\n)Built-Using: ")
        string(REGEX REPLACE "(^|\n)(Description: )"
               "\\1Built-Using: ${CPACK_LEXORA_BUILT_USING}\n\\2"
               fixed "${fixed}")
        if(NOT fixed MATCHES "(^|\n)Built-Using: ")
            message(FATAL_ERROR "no Description in the control file")
        endif()
    endif()
    file(WRITE ${tree}/DEBIAN/control "${fixed}")
    execute_process(COMMAND chmod -R u+rwX,go+rX,go-w ${tree}
                    RESULT_VARIABLE status)
    check_status("chmod of ${tree}" ${status})

    # dpkg-deb takes its time stamps from SOURCE_DATE_EPOCH when it is set
    # and writes the members in sorted order.
    execute_process(COMMAND ${CPACK_LEXORA_DPKG_DEB} --root-owner-group
                            -Zgzip --build ${tree} ${package}
                    OUTPUT_QUIET
                    RESULT_VARIABLE status)
    check_status("dpkg-deb --build ${package}" ${status})
    file(REMOVE_RECURSE ${tree})
endfunction()

function(repack_tarball package)
    if(NOT CPACK_LEXORA_TAR)
        message(FATAL_ERROR "tar is needed to make the tarball")
    endif()
    get_filename_component(top ${CPACK_TEMPORARY_DIRECTORY} NAME)
    get_filename_component(parent ${CPACK_TEMPORARY_DIRECTORY} DIRECTORY)
    set(options --sort=name --format=gnu --owner=0 --group=0 --numeric-owner
                --mode=u+rwX,go+rX,go-w)
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
        list(APPEND options --mtime=@$ENV{SOURCE_DATE_EPOCH})
    endif()
    execute_process(COMMAND ${CPACK_LEXORA_TAR} -C ${parent} ${options}
                            -cf - ${top}
                    COMMAND ${CPACK_LEXORA_GZIP} -9 -n
                    OUTPUT_FILE ${package}.partial
                    RESULTS_VARIABLE statuses)
    check_status("tar of ${top}" ${statuses})
    file(RENAME ${package}.partial ${package})
endfunction()

foreach(package ${CPACK_PACKAGE_FILES})
    if(package MATCHES "\\.deb$")
        repack_deb(${package})
    elseif(package MATCHES "\\.tar\\.gz$")
        repack_tarball(${package})
    else()
        message(FATAL_ERROR "no rule to make ${package} reproducible")
    endif()
endforeach()
