// SPDX-License-Identifier: GPL-3.0-or-later
// Two builds of the package from copies of its sources, in different
// directories and file systems, give the same packages byte for byte. They
// build the whole package twice, so CI runs them (label "ci") rather than
// tests/run.sh.

#include "tests/package_helpers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/vfs.h>

#include <filesystem>
#include <fstream>

#ifndef TMPFS_MAGIC
#define TMPFS_MAGIC 0x01021994
#endif

namespace {

namespace fs = std::filesystem;

// Removes a directory tree when the test ends, however it ends.
struct removed_at_end {
    std::string path;
    ~removed_at_end()
    {
        std::error_code ignored;
        if (!path.empty())
            fs::remove_all(path, ignored);
    }
};

// A new directory below parent, or "" when it cannot be made.
std::string new_directory_below(const std::string &parent)
{
    std::string pattern = parent + "/lexora-reproducible-XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : "";
}

struct built_packages {
    std::string deb, tarball, source, why;
};

// Copies the tracked files of the sources to dir, builds them there and
// makes both packages. A copy that is a checkout gets a git index of the
// files and untracked files beside them, which the source tarball leaves
// out.
built_packages build_copy(const std::vector<std::string> &files,
                          const std::string &dir, const std::string &epoch,
                          bool checkout)
{
    built_packages made;
    std::string copy = dir + "/lexora-tools";
    for (const std::string &file : files) {
        fs::create_directories(fs::path(copy + "/" + file).parent_path());
        fs::copy_file(source_dir + "/" + file, copy + "/" + file);
    }
    if (checkout) {
        for (std::vector<std::string> args :
             {std::vector<std::string>{"init", "-q"}, {"add", "--all"}}) {
            args.insert(args.begin(), {"-C", copy});
            run_result r = run_tool(tool("git"), args);
            if (r.status != 0) {
                made.why = "git " + args[2] + " failed: " + r.err;
                return made;
            }
        }
        fs::create_directories(copy + "/notes");
        std::ofstream(copy + "/notes/todo") << "an untracked directory\n";
        std::ofstream(copy + "/stray.log") << "an untracked file\n";
    }
    std::vector<std::string> env = {"SOURCE_DATE_EPOCH=" + epoch};
    std::string build = copy + "/build";
    run_result r =
        run_tool(CMAKE_PROGRAM,
                 {"-S", copy, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                  "-DLEXORA_TESTS=OFF"},
                 env);
    if (r.status == 0)
        r = run_tool(CMAKE_PROGRAM, {"--build", build, "-j", "4"}, env);
    if (r.status != 0) {
        made.why = "build in " + dir + " failed: " + r.out + r.err;
        return made;
    }
    made.deb = make_package("DEB", dir, &made.why, build, env);
    if (!made.deb.empty())
        made.tarball = make_package("TGZ", dir, &made.why, build, env);
    if (made.tarball.empty())
        return made;
    r = run_tool(CPACK_PROGRAM,
                 {"-B", dir, "--config", build + "/CPackSourceConfig.cmake"},
                 env, build);
    made.source = dir + "/lexora-tools-0.21.tar.gz";
    if (r.status != 0 || !fs::exists(made.source))
        made.why = "cpack of the sources failed: " + r.out + r.err;
    return made;
}

// Two builds of the same sources, in different directories on different
// file systems and under different umasks, with the same SOURCE_DATE_EPOCH,
// give the same packages,
// and the same source tarball, from a checkout with untracked files in it
// and from a tree without git.
TEST(Reproducible, SameBytesFromTwoDirectoriesAndFileSystems)
{
    for (const char *needed : {"git", "tar", "dpkg-deb", "dpkg-shlibdeps"})
        if (tool(needed).empty())
            GTEST_SKIP() << needed << " is not installed";
    struct statfs shm;
    if (statfs("/dev/shm", &shm) != 0 || shm.f_type != TMPFS_MAGIC)
        GTEST_SKIP() << "/dev/shm is not a tmpfs";
    std::string why;
    std::vector<std::string> files = tracked_files(&why);
    if (files.empty())
        GTEST_SKIP() << why;
    run_result last =
        run_tool(tool("git"), {"-C", source_dir, "log", "-1", "--format=%ct"});
    ASSERT_EQ(last.status, 0) << last.err;
    std::string epoch = lines_of(last.out).at(0);

    removed_at_end here{new_directory_below(build_dir)};
    removed_at_end on_tmpfs{new_directory_below("/dev/shm")};
    ASSERT_FALSE(here.path.empty() || on_tmpfs.path.empty());
    built_packages a = build_copy(files, here.path, epoch, true);
    ASSERT_TRUE(a.why.empty()) << a.why;
    // The second copy is made and built under umask 077, as a builder who
    // keeps files private may: the packages are the same all the same.
    mode_t mask = umask(077);
    built_packages b = build_copy(files, on_tmpfs.path, epoch, false);
    umask(mask);
    ASSERT_TRUE(b.why.empty()) << b.why;

    EXPECT_EQ(fs::path(a.deb).filename(), fs::path(b.deb).filename());
    EXPECT_TRUE(read_file(a.deb) == read_file(b.deb))
        << a.deb << " and " << b.deb << " differ";
    EXPECT_EQ(fs::path(a.tarball).filename(), fs::path(b.tarball).filename());
    EXPECT_TRUE(read_file(a.tarball) == read_file(b.tarball))
        << a.tarball << " and " << b.tarball << " differ";
    // The first copy lies below the build directory: the sources are
    // packed all the same.
    run_result listing = run_tool(tool("tar"), {"-tzf", a.source});
    EXPECT_NE(listing.out.find("lexora-tools-0.21/COPYING\n"),
              std::string::npos)
        << listing.out;
    EXPECT_TRUE(read_file(a.source) == read_file(b.source))
        << a.source << " and " << b.source << " differ";
}

} // namespace
