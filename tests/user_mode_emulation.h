// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a test runs under user-mode emulation, as qemu-user runs the
// programs of another processor on this machine's kernel. Some system
// calls are then emulated only in part, and a test of them skips, naming
// what the emulator does not do.
#pragma once

#include <stdio.h>
#include <string.h>
#include <sys/utsname.h>

#include <string>

// Empty on the processor itself; else which processor is emulated on
// which kernel. The emulator answers uname() for the processor it
// emulates, while the kernel's /proc/sys/kernel/arch (Linux 6.1 and later)
// names the machine the kernel runs on.
inline std::string user_mode_emulation()
{
    struct utsname self;
    if (uname(&self) != 0)
        return "";
    FILE *file = fopen("/proc/sys/kernel/arch", "r");
    if (file == nullptr)
        return "";
    char kernel[sizeof self.machine] = "";
    bool read = fgets(kernel, sizeof kernel, file) != nullptr;
    fclose(file);
    kernel[strcspn(kernel, "\n")] = '\0';
    if (!read || strcmp(kernel, self.machine) == 0)
        return "";
    return std::string("qemu-user, or another user-mode emulator, runs this ") +
           self.machine + " program on the " + kernel + " kernel";
}
