# SPDX-License-Identifier: GPL-3.0-or-later
# Makes OUTPUT, the Latin-script twin of the Serbian Cyrillic PO file INPUT,
# by running TRANSLITOR over it, and names the language sr@latin in its
# header. Run in a UTF-8 locale, as the PO file is UTF-8. In a cross-build
# EMULATOR is the command that runs the target's programs (empty otherwise).

execute_process(
    COMMAND ${EMULATOR} ${TRANSLITOR}
    INPUT_FILE ${INPUT}
    OUTPUT_VARIABLE latin
    ERROR_VARIABLE problem
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "translitor failed on ${INPUT} (${status}): ${problem}")
endif()

set(cyrillic_language "\n\"Language: sr\\n\"\n")
string(FIND "${latin}" "${cyrillic_language}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "${INPUT} has no header line \"Language: sr\\n\"")
endif()
string(REPLACE "${cyrillic_language}" "\n\"Language: sr@latin\\n\"\n"
       latin "${latin}")

file(WRITE ${OUTPUT}.partial
     "# Made from sr.po by translitor during the build; do not edit.\n"
     "${latin}")
file(RENAME ${OUTPUT}.partial ${OUTPUT})
