# SPDX-License-Identifier: GPL-3.0-or-later
lexora_gtest(hostname_cli_test hostname_cli_test.cc)
lexora_gtest(frame_cli_test frame_cli_test.cc)
lexora_gtest(linkage_test linkage_test.cc)
if(LEXORA_SANITIZE)
    target_compile_definitions(linkage_test PRIVATE LEXORA_SANITIZE=1)
endif()
