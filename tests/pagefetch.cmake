# SPDX-License-Identifier: GPL-3.0-or-later
# pagefetch's tests: the chain of tools through recording stand-ins, the copy
# of the local file, and the real wget, lynx and curl against a loopback
# HTTP server.

add_library(pagefetch_test_helpers STATIC pagefetch_helpers.cc)
target_link_libraries(pagefetch_test_helpers PUBLIC lexora_harness)
target_compile_definitions(pagefetch_test_helpers PRIVATE
    PAGEFETCH_SERVER="${CMAKE_CURRENT_SOURCE_DIR}/pagefetch_server.py"
    PAGEFETCH_PRELOAD="$<TARGET_FILE:pagefetch_preload>")

# Preloaded into pagefetch by some tests. It stays free of the sanitizers:
# it is loaded before their run-time libraries.
add_library(pagefetch_preload MODULE pagefetch_preload.cc)
target_compile_options(pagefetch_preload PRIVATE -fno-sanitize=all
                       ${LEXORA_PROGRAM_CXX_FLAGS})
target_link_options(pagefetch_preload PRIVATE -fno-sanitize=all -Wl,--as-needed)

foreach(test pagefetch_chain_test pagefetch_copy_test pagefetch_tools_test)
    lexora_gtest(${test} ${test}.cc)
    target_link_libraries(${test} PRIVATE pagefetch_test_helpers)
    target_compile_definitions(${test} PRIVATE
        PAGEFETCH_PRELOAD="$<TARGET_FILE:pagefetch_preload>")
    add_dependencies(${test} pagefetch pagefetch_preload)
endforeach()

# pagefetch as shipped but for its idle limit, a few seconds instead of
# thirty, so that the tests can wait out a stall. It is built for the tests
# alone and never installed; the shipped program has no way to change the
# limit.
set(PAGEFETCH_TEST_IDLE_SECONDS 3)
lexora_program(pagefetch_short_idle
    ${PROJECT_SOURCE_DIR}/pagefetch/pagefetch.cc
    ${PROJECT_SOURCE_DIR}/pagefetch/capture.cc
    ${PROJECT_SOURCE_DIR}/pagefetch/copy_file.cc)
target_compile_definitions(pagefetch_short_idle PRIVATE
    PAGEFETCH_IDLE_LIMIT_SECONDS=${PAGEFETCH_TEST_IDLE_SECONDS})
lexora_gtest(pagefetch_limits_test pagefetch_limits_test.cc)
target_link_libraries(pagefetch_limits_test PRIVATE pagefetch_test_helpers)
target_compile_definitions(pagefetch_limits_test PRIVATE
    PAGEFETCH_SHORT_IDLE_BIN="$<TARGET_FILE:pagefetch_short_idle>"
    PAGEFETCH_TEST_IDLE_SECONDS=${PAGEFETCH_TEST_IDLE_SECONDS})
add_dependencies(pagefetch_limits_test pagefetch_short_idle)
