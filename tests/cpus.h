// SPDX-License-Identifier: GPL-3.0-or-later
// The CPUs that a test may run a filter on: on several, the stream driver
// goes on threads; under taskset on one, it keeps to one thread.
#pragma once

#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <string>

inline const std::string taskset = "/usr/bin/taskset";

// The first CPU that this process may run on, or "" when none is known.
inline std::string first_cpu()
{
    cpu_set_t cpus;
    if (sched_getaffinity(0, sizeof cpus, &cpus) != 0)
        return "";
    for (int cpu = 0; cpu < CPU_SETSIZE; cpu++)
        if (CPU_ISSET(cpu, &cpus))
            return std::to_string(cpu);
    return "";
}

inline bool on_several_cpus()
{
    cpu_set_t cpus;
    return sched_getaffinity(0, sizeof cpus, &cpus) == 0 &&
           CPU_COUNT(&cpus) > 1;
}

// The taskset arguments before a program that put it on one CPU, or none
// when taskset or the CPU list is missing.
inline std::vector<std::string> on_one_cpu()
{
    std::string cpu = first_cpu();
    if (access(taskset.c_str(), X_OK) != 0 || cpu.empty())
        return {};
    return {"-c", cpu};
}

#define SKIP_ON_ONE_CPU()                                                      \
    do {                                                                       \
        if (!on_several_cpus())                                                \
            GTEST_SKIP() << "one CPU here: the filter keeps to one thread";    \
    } while (0)

#define SKIP_WITHOUT_TASKSET(arguments)                                        \
    do {                                                                       \
        if ((arguments).empty())                                               \
            GTEST_SKIP() << "taskset (util-linux) or the CPU list is missing"; \
    } while (0)
