# SPDX-License-Identifier: GPL-3.0-or-later
# Read by CPack before it makes each package. A source package holds the
# files that git tracks, with their contents in the work tree, and nothing
# else: logs, editor files and build directories of any name that lie in a
# checkout are left out, so that any checkout of the same commit packs the
# same bytes. .ci/ is tracked and so packed: a distribution that builds
# from the tarball can run the same checks as the project's CI, and the
# tarball and a checkout hold the same tree.
#
# An unpacked source tarball has no .git; it holds the tracked files of its
# checkout and whatever was built in it, and the patterns in
# CPACK_SOURCE_IGNORE_FILES leave its build directories out.

if(CPACK_INSTALL_CMAKE_PROJECTS OR
   NOT EXISTS ${CPACK_LEXORA_SOURCE_DIR}/.git)
    return()
endif()
if(NOT CPACK_LEXORA_GIT)
    message(FATAL_ERROR "git is needed to pack the tracked files of "
            "${CPACK_LEXORA_SOURCE_DIR}")
endif()

# Untracked files, and untracked directories as one entry each, ignored
# ones included.
execute_process(
    COMMAND ${CPACK_LEXORA_GIT} -c core.quotePath=false ls-files --others
            --directory
    WORKING_DIRECTORY ${CPACK_LEXORA_SOURCE_DIR}
    OUTPUT_VARIABLE untracked
    ERROR_VARIABLE problem
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "git ls-files failed in ${CPACK_LEXORA_SOURCE_DIR} "
            "(${status}): ${problem}")
endif()

string(REGEX REPLACE "([][.+*?^$(){}|\\\\])" "\\\\\\1" top
       "${CPACK_LEXORA_SOURCE_DIR}")
string(REPLACE "\n" ";" untracked "${untracked}")
foreach(path IN LISTS untracked)
    if(path STREQUAL "")
        continue()
    endif()
    # git quotes a name with a tab, a newline or a quote in it, and a
    # semicolon would split the list of patterns.
    if(path MATCHES "^\"|;")
        message(FATAL_ERROR "cannot leave out the untracked file ${path}: "
                "rename it or remove it")
    endif()
    string(REGEX REPLACE "([][.+*?^$(){}|\\\\])" "\\\\\\1" pattern "${path}")
    if(NOT path MATCHES "/$")
        string(APPEND pattern "$")
    endif()
    list(APPEND CPACK_IGNORE_FILES "^${top}/${pattern}")
endforeach()
