# SPDX-License-Identifier: GPL-3.0-or-later
# Tests of the package: the install layout, the hardened programs, the
# Debian package and the tarball; the translated programs; the manual pages;
# the shell completion. The tests of the catalogue tools live beside them,
# in tools/ and po/, and share these helpers.

add_library(lexora_package_helpers STATIC
            ${CMAKE_CURRENT_LIST_DIR}/package_helpers.cc)
target_link_libraries(lexora_package_helpers PUBLIC lexora_harness)
target_compile_definitions(lexora_package_helpers PUBLIC
    LEXORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    LEXORA_BUILD_DIR="${CMAKE_BINARY_DIR}"
    CMAKE_PROGRAM="${CMAKE_COMMAND}"
    CPACK_PROGRAM="${CMAKE_CPACK_COMMAND}")

foreach(test install_test catalogue_test man_page_test completion_test)
    lexora_gtest(${test} ${CMAKE_CURRENT_LIST_DIR}/${test}.cc)
    target_link_libraries(${test} PRIVATE lexora_package_helpers)
    add_dependencies(${test} catalogues man_pages documents)
endforeach()
# Builds the whole package twice from copies of the sources: CI runs it,
# tests/run.sh leaves it out by its label.
add_executable(package_reproducible_test
               ${CMAKE_CURRENT_LIST_DIR}/package_reproducible_test.cc)
target_link_libraries(package_reproducible_test PRIVATE lexora_package_helpers
                      GTest::gtest_main)
gtest_discover_tests(package_reproducible_test DISCOVERY_TIMEOUT 60
                     PROPERTIES ENVIRONMENT ${LEXORA_TEST_ENVIRONMENT} LABELS ci)
target_compile_definitions(catalogue_test PRIVATE
    LEXORA_LOCALEDIR="${LEXORA_LOCALEDIR}")
target_compile_definitions(install_test PRIVATE
    LEXORA_INSTALL_PREFIX="${CMAKE_INSTALL_PREFIX}")
if(LEXORA_SANITIZE)
    target_compile_definitions(install_test PRIVATE LEXORA_SANITIZE=1)
endif()
if(LEXORA_FORTIFY)
    target_compile_definitions(install_test PRIVATE LEXORA_FORTIFY=1)
endif()
