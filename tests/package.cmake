# Tests of the package: the catalogue sources against the code, the install
# layout, the translated programs, the manual pages, the shell completion,
# and the Debian package and tarball.

find_program(LEXORA_PYTHON3 python3 HINTS /usr/bin)
if(LEXORA_PYTHON3)
    add_test(NAME po_template
             COMMAND ${LEXORA_PYTHON3} po/extract.py
                     --check po/lexora-tools.pot
             WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    add_test(NAME po_translations
             COMMAND ${LEXORA_PYTHON3} po/check.py --language sr
                     po/lexora-tools.pot po/sr.po
             WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    add_test(NAME po_latin_translations
             COMMAND ${LEXORA_PYTHON3} po/check.py --latin
                     --language sr@latin po/lexora-tools.pot
                     ${CMAKE_BINARY_DIR}/po/sr@latin.po
             WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
else()
    foreach(name po_template po_translations po_latin_translations)
        add_test(NAME ${name}
                 COMMAND sh -c "echo 'python3 not found'; exit 77")
        set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
    endforeach()
    set(LEXORA_PYTHON3 "")
endif()

lexora_gtest(package_test ${CMAKE_CURRENT_LIST_DIR}/package_test.cc)
target_compile_definitions(package_test PRIVATE
    LEXORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    LEXORA_BUILD_DIR="${CMAKE_BINARY_DIR}"
    LEXORA_LOCALEDIR="${LEXORA_LOCALEDIR}"
    CMAKE_PROGRAM="${CMAKE_COMMAND}"
    CPACK_PROGRAM="${CMAKE_CPACK_COMMAND}"
    PYTHON3_PROGRAM="${LEXORA_PYTHON3}"
    MO_COMPILE_BIN="$<TARGET_FILE:mo_compile>")
if(LEXORA_SANITIZE)
    target_compile_definitions(package_test PRIVATE LEXORA_SANITIZE=1)
endif()
add_dependencies(package_test catalogues man_pages)
