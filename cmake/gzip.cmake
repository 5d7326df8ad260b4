# SPDX-License-Identifier: GPL-3.0-or-later
# Compresses INPUT into OUTPUT with GZIP at the highest level.
get_filename_component(directory ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${directory})
execute_process(
    COMMAND ${GZIP} -9 -n -c ${INPUT}
    OUTPUT_FILE ${OUTPUT}.partial
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    file(REMOVE ${OUTPUT}.partial)
    message(FATAL_ERROR "gzip failed on ${INPUT}")
endif()
file(RENAME ${OUTPUT}.partial ${OUTPUT})
