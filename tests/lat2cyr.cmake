# SPDX-License-Identifier: GPL-3.0-or-later
lexora_gtest(lat2cyr_cli_test lat2cyr_cli_test.cc)
target_compile_definitions(lat2cyr_cli_test PRIVATE
    PACKAGE_PO_DIR="${CMAKE_SOURCE_DIR}/po")
lexora_gtest(lat2cyr_large_input_test lat2cyr_large_input_test.cc)
