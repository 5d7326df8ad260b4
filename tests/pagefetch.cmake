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
