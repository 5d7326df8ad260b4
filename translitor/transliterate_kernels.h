// SPDX-License-Identifier: GPL-3.0-or-later
// The scans behind cyrillic_to_latin_block, by name: the unit tests and
// the fuzz target run every one that this processor has against one model.
// The programs need only transliterate.h.
#pragma once

#include <stddef.h>

// The ways of scanning a block. All give the same bytes.
enum transliterate_kernel {
    // One byte or one letter per step; runs on every processor.
    TRANSLITERATE_PORTABLE,
    // 32 bytes per step with AVX2, the rest by the portable scan; compiled
    // out by LEXORA_NO_WIDE_SCAN.
    TRANSLITERATE_WIDE,
    TRANSLITERATE_KERNELS, // how many there are
};

// The kernel's name, a word such as "Portable".
const char *transliterate_kernel_name(enum transliterate_kernel kernel);

// Why the kernel cannot run here, or NULL when it can.
const char *transliterate_kernel_unavailable(enum transliterate_kernel kernel);

// The kernel that cyrillic_to_latin_block uses: the widest that can run
// here, chosen once.
enum transliterate_kernel transliterate_chosen_kernel(void);

// cyrillic_to_latin_block with the given kernel, which can run here.
const char *cyrillic_to_latin_block_with(enum transliterate_kernel kernel,
                                         const char *input, size_t input_length,
                                         char *output, size_t *output_length);

// cyrillic_to_latin_part with the given kernel, which can run here.
const char *cyrillic_to_latin_part_with(enum transliterate_kernel kernel,
                                        const char *input, size_t context,
                                        size_t input_length, char *output,
                                        size_t *output_length);
