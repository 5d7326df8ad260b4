// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests of the package share: the installed files, installing and
// packaging the build, and running the system's tools.
#pragma once

#include "tests/harness.h"

#include <string>
#include <vector>

extern const std::string build_dir;
extern const std::string source_dir;

// The files of an installation, relative to its prefix.
extern const std::vector<std::string> installed_files;

// installed_files below prefix ("" for none).
std::vector<std::string> with_prefix(const std::string &prefix);

// Files and symbolic links below root, relative to it, sorted.
std::vector<std::string> files_below(const std::string &root);

// The path of a system tool, or "" when it is not installed.
std::string tool(const std::string &name);

run_result run_tool(const std::string &program, std::vector<std::string> args,
                    std::vector<std::string> env = {},
                    const std::string &cwd = "");

// Installing and packaging write into the build directory (the install
// manifest, CPack's staging area), so test processes take turns.
class build_lock {
  public:
    build_lock();
    ~build_lock();
    build_lock(const build_lock &) = delete;
    build_lock &operator=(const build_lock &) = delete;

  private:
    int fd_;
};

// Installs the build with the prefix into destdir, as a packager does.
run_result install_into(const std::string &destdir, const std::string &prefix);

// Makes a package with CPack's generator in out_dir and returns the path of
// the one file it made, or "" with the reason in *why. config names the
// build whose CPackConfig.cmake is used; env is added to the environment.
std::string make_package(const std::string &generator,
                         const std::string &out_dir, std::string *why,
                         const std::string &config = build_dir,
                         const std::vector<std::string> &env = {});

std::vector<std::string> lines_of(const std::string &text);

// The files git tracks in the sources that exist, or an empty list with
// the reason in *why.
std::vector<std::string> tracked_files(std::string *why);

bool has_cyrillic(const std::string &text);
