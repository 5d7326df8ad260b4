# SPDX-License-Identifier: GPL-3.0-or-later
lexora_gtest(translitor_cli_test translitor_cli_test.cc)
# The catalogues as the build makes them, for the translated messages.
target_compile_definitions(translitor_cli_test PRIVATE
    CATALOGUE_TREE="${CMAKE_BINARY_DIR}/po/locale")
add_dependencies(translitor_cli_test catalogues)
lexora_gtest(translitor_encoding_test translitor_encoding_test.cc)
lexora_gtest(translitor_large_input_test translitor_large_input_test.cc)
if(LEXORA_SANITIZE)
    target_compile_definitions(translitor_large_input_test PRIVATE
        LEXORA_SANITIZE=1)
endif()

# An iconv converter module that goes only one way, for the encoding that
# iconv can convert to UTF-8 but not back.
add_library(translitor_one_way_gconv MODULE translitor_one_way_gconv.cc)
set_target_properties(translitor_one_way_gconv PROPERTIES PREFIX "")
add_dependencies(translitor_encoding_test translitor_one_way_gconv)
target_compile_definitions(translitor_encoding_test PRIVATE
    ONE_WAY_GCONV="$<TARGET_FILE:translitor_one_way_gconv>")

# translitor --po, on the package's own catalogue as the build makes it.
lexora_gtest(translitor_po_test translitor_po_test.cc)
target_compile_definitions(translitor_po_test PRIVATE
    PACKAGE_PO_DIR="${CMAKE_SOURCE_DIR}/po"
    BUILT_LATIN_PO="${CMAKE_BINARY_DIR}/po/sr@latin.po")
add_dependencies(translitor_po_test catalogues)
