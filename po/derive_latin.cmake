# SPDX-License-Identifier: GPL-3.0-or-later
# Makes OUTPUT, the Latin-script twin of the Serbian Cyrillic PO file or
# manual page INPUT, by running TRANSLITOR over it; a PO file's header then
# names the language sr@latin. Run in a UTF-8 locale, as the input is UTF-8.
# In a cross-build EMULATOR is the command that runs the target's programs
# (empty otherwise).

execute_process(
    COMMAND ${EMULATOR} ${TRANSLITOR}
    INPUT_FILE ${INPUT}
    OUTPUT_VARIABLE latin
    ERROR_VARIABLE problem
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "translitor failed on ${INPUT} (${status}): ${problem}")
endif()

get_filename_component(name ${INPUT} NAME)
if(INPUT MATCHES "\\.po$")
    set(cyrillic_language "\n\"Language: sr\\n\"\n")
    string(FIND "${latin}" "${cyrillic_language}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${INPUT} has no header line \"Language: sr\\n\"")
    endif()
    string(REPLACE "${cyrillic_language}" "\n\"Language: sr@latin\\n\"\n"
           latin "${latin}")
    set(comment "#")
else()
    # A manual page, whose comments start with .\"
    set(comment ".\\\"")
endif()

file(WRITE ${OUTPUT}.partial
     "${comment} Made from ${name} by translitor during the build; do not edit.\n"
     "${latin}")
file(RENAME ${OUTPUT}.partial ${OUTPUT})
