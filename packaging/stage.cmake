# SPDX-License-Identifier: GPL-3.0-or-later
# Run by CPack after it has installed the files of a binary package into
# its staging directory, before it makes the package: adds the files that
# belong to one kind of package only.

# A source package holds the tree as it is, COPYING included.
if(NOT CPACK_INSTALL_CMAKE_PROJECTS)
    return()
endif()

set(root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
string(REGEX REPLACE "/+$" "" root "${root}")

# Copies source to root/destination with the mode of a data file, making
# its directories with the mode of the installed ones.
function(stage_file source destination)
    get_filename_component(directory ${destination} DIRECTORY)
    set(path ${root})
    string(REPLACE "/" ";" parts ${directory})
    foreach(part ${parts})
        set(path ${path}/${part})
        if(NOT IS_DIRECTORY ${path})
            file(MAKE_DIRECTORY ${path})
            file(CHMOD ${path} PERMISSIONS OWNER_READ OWNER_WRITE
                 OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                 WORLD_EXECUTE)
        endif()
    endforeach()
    file(READ ${source} contents)
    file(WRITE ${root}/${destination} "${contents}")
    file(CHMOD ${root}/${destination}
         PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

if(CPACK_GENERATOR STREQUAL "DEB")
    # Debian's copyright file points to the system's copy of the licence,
    # and lintian reads a package's overrides from inside the package.
    stage_file(${CPACK_LEXORA_SOURCE_DIR}/packaging/lintian-overrides
               share/lintian/overrides/lexora-tools)
else()
    # Anywhere else the licence text travels with the programs.
    stage_file(${CPACK_LEXORA_SOURCE_DIR}/COPYING
               ${CPACK_LEXORA_DOCDIR}/COPYING)
endif()
