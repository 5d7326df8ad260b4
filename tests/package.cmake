# Tests of the package: the catalogue sources against the code, the install
# layout, the translated programs, the manual pages, the shell completion,
# and the Debian package and tarball.

find_program(LEXORA_PYTHON3 python3 HINTS /usr/bin)
if(LEXORA_PYTHON3)
    add_test(NAME po_template
             COMMAND ${LEXORA_PYTHON3} po/extract.py
                     --check po/lexora-tools.pot
             WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    # Each language's translation, Latin script where its name says so.
    foreach(language po IN ZIP_LISTS LEXORA_LINGUAS LEXORA_PO_FILES)
        set(script)
        if(language MATCHES "@latin$")
            set(script --latin)
        endif()
        add_test(NAME po_translations_${language}
                 COMMAND ${LEXORA_PYTHON3} po/check.py ${script}
                         --language ${language} po/lexora-tools.pot ${po}
                 WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    endforeach()
else()
    set(po_tests po_template)
    foreach(language ${LEXORA_LINGUAS})
        list(APPEND po_tests po_translations_${language})
    endforeach()
    foreach(name ${po_tests})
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
