# SPDX-License-Identifier: GPL-3.0-or-later
# Makes OUTPUT, the Latin-script twin of the Serbian Cyrillic PO file or
# manual page INPUT, by running TRANSLITOR over it, with --po for a PO
# file. Run in a UTF-8 locale, as the input is UTF-8.
# In a cross-build EMULATOR is the command that runs the target's programs
# (empty otherwise).

get_filename_component(name ${INPUT} NAME)
if(INPUT MATCHES "\\.po$")
    # Only the translations are transliterated, and the header names the
    # language sr@latin.
    set(options --po)
    set(comment "#")
else()
    # A manual page, whose comments start with .\"
    set(options)
    set(comment ".\\\"")
endif()

execute_process(
    COMMAND ${EMULATOR} ${TRANSLITOR} ${options}
    INPUT_FILE ${INPUT}
    OUTPUT_VARIABLE latin
    ERROR_VARIABLE problem
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "translitor failed on ${INPUT} (${status}): ${problem}")
endif()

file(WRITE ${OUTPUT}.partial
     "${comment} Made from ${name} by translitor during the build; do not edit.\n"
     "${latin}")
file(RENAME ${OUTPUT}.partial ${OUTPUT})
