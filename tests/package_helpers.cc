// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/package_helpers.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

// These strings and installed_files are built at program start, in no fixed order relative to
// globals of other source files, so another file's static initializer must not read them.
const std::string build_dir = LEXORA_BUILD_DIR;
const std::string source_dir = LEXORA_SOURCE_DIR;

// Paths are relative to the install prefix and stand in byte order, capitals before small letters
// and "sr/" before "sr@latin/". files_below() sorts the same way, so keep a new entry in its place
// or the two lists differ even with the same files.
const std::vector<std::string> installed_files = {
    "bin/lat2cyr",
    "bin/pagefetch",
    "bin/translitor",
    "libexec/lexora-tools/hostname",
    "share/bash-completion/completions/lat2cyr",
    "share/bash-completion/completions/pagefetch",
    "share/bash-completion/completions/translitor",
    "share/doc/lexora-tools/NEWS.gz",
    "share/doc/lexora-tools/README.md.gz",
    "share/doc/lexora-tools/changelog.gz",
    "share/doc/lexora-tools/copyright",
    "share/fish/vendor_completions.d/hostname.fish",
    "share/fish/vendor_completions.d/lat2cyr.fish",
    "share/fish/vendor_completions.d/pagefetch.fish",
    "share/fish/vendor_completions.d/translitor.fish",
    "share/lexora-tools/lat2cyr-digraphs",
    "share/lexora-tools/lat2cyr-latin",
    "share/lexora-tools/lat2cyr-words.bin",
    "share/locale/sr/LC_MESSAGES/lexora-tools.mo",
    "share/locale/sr@latin/LC_MESSAGES/lexora-tools.mo",
    "share/man/man1/lat2cyr.1.gz",
    "share/man/man1/lexora-tools-hostname.1.gz",
    "share/man/man1/pagefetch.1.gz",
    "share/man/man1/translitor.1.gz",
    "share/man/sr/man1/lat2cyr.1.gz",
    "share/man/sr/man1/lexora-tools-hostname.1.gz",
    "share/man/sr/man1/pagefetch.1.gz",
    "share/man/sr/man1/translitor.1.gz",
    "share/man/sr@latin/man1/lat2cyr.1.gz",
    "share/man/sr@latin/man1/lexora-tools-hostname.1.gz",
    "share/man/sr@latin/man1/pagefetch.1.gz",
    "share/man/sr@latin/man1/translitor.1.gz",
    "share/zsh/vendor-completions/_lat2cyr",
    "share/zsh/vendor-completions/_lexora-tools-hostname",
    "share/zsh/vendor-completions/_pagefetch",
    "share/zsh/vendor-completions/_translitor",
};

// "usr" gives "usr/bin/lat2cyr". A leading slash in the prefix stays in the result, whereas
// files_below() gives relative paths.
std::vector<std::string> with_prefix(const std::string &prefix)
{
    std::vector<std::string> files;
    for (const std::string &file : installed_files)
        files.push_back(prefix.empty() ? file : prefix + "/" + file);
    return files;
}

std::vector<std::string> files_below(const std::string &root)
{
    std::vector<std::string> files;
    for (const auto &entry : fs::recursive_directory_iterator(root)) {
        // is_directory() follows links, so without the second test a link to a directory would be
        // skipped as if it were one. Empty directories leave no trace in the list.
        if (entry.is_directory() && !entry.is_symlink())
            continue;
        files.push_back(fs::relative(entry.path(), root).string());
    }
    // Directory iteration has no specified order.
    std::sort(files.begin(), files.end());
    return files;
}

// Looks in fixed directories, not in PATH, and the first match wins. Callers take the empty string
// to mean the tool is not installed.
std::string tool(const std::string &name)
{
    for (const char *dir : {"/usr/bin/", "/bin/", "/usr/sbin/"}) {
        std::string path = dir + name;
        if (access(path.c_str(), X_OK) == 0)
            return path;
    }
    return "";
}

run_result run_tool(const std::string &program, std::vector<std::string> args,
                    std::vector<std::string> env, const std::string &cwd)
{
    run_request request;
    request.program = program;
    request.args = std::move(args);
    request.env = base_env(env);
    request.cwd = cwd;
    request.timeout_seconds = 300;
    return run(request);
}

// Blocks until no other holder is left. Each object opens the file anew, so a second build_lock in
// the same process would wait for the first forever: don't call install_into() or make_package()
// while holding one.
build_lock::build_lock()
{
    // Without O_CLOEXEC a program started under the lock would inherit the descriptor and could
    // keep the lock after the destructor closes ours.
    fd_ = open((build_dir + "/package-test.lock").c_str(),
               O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ >= 0)
        flock(fd_, LOCK_EX);
}

build_lock::~build_lock()
{
    // Closing the descriptor releases the lock; the file itself stays for the next holder.
    if (fd_ >= 0)
        close(fd_);
}

// DESTDIR goes in front of the prefix: "/tmp/x" and "/usr" put the program at
// /tmp/x/usr/bin/lat2cyr.
run_result install_into(const std::string &destdir, const std::string &prefix)
{
    build_lock lock;
    return run_tool(CMAKE_PROGRAM, {"--install", build_dir, "--prefix", prefix},
                    {"DESTDIR=" + destdir});
}

// Returns the package's path, or "" with the reason in *why, which must not be null. config is the
// directory that holds CPackConfig.cmake, and cpack also runs there.
std::string make_package(const std::string &generator,
                         const std::string &out_dir, std::string *why,
                         const std::string &config,
                         const std::vector<std::string> &env)
{
    build_lock lock;
    run_result r = run_tool(CPACK_PROGRAM,
                            {"-G", generator, "-B", out_dir, "--config",
                             config + "/CPackConfig.cmake"},
                            env, config);
    if (r.status != 0) {
        *why = "cpack failed: " + r.out + r.err;
        return "";
    }
    std::string suffix = generator == "DEB" ? ".deb" : ".tar.gz";
    std::vector<std::string> made;
    for (const auto &entry : fs::directory_iterator(out_dir))
        if (entry.path().string().ends_with(suffix))
            made.push_back(entry.path().string());
    // A package left in out_dir by an earlier run counts too, so each call needs a directory
    // without one of the same suffix.
    if (made.size() != 1) {
        *why = "cpack made " + std::to_string(made.size()) + " " + suffix +
               " files: " + r.out;
        return "";
    }
    return made[0];
}

// "a\n\nb\n" gives "a", "" and "b": inner empty lines count, the final newline adds none, and
// empty text gives no lines.
std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// "ж" is D0 B6 and matches on its first byte, while "ć" is C4 87 and does not. Continuation bytes
// end at BF, so they cannot match. The bytes must be unsigned, or a signed char would never equal
// 0xD0.
bool has_cyrillic(const std::string &text)
{
    // UTF-8 lead bytes of U+0400 to U+04FF.
    for (unsigned char c : text)
        if (c == 0xD0 || c == 0xD1 || c == 0xD2 || c == 0xD3)
            return true;
    return false;
}

// An empty list with *why set means git could not tell. *why is left alone on success, so pass it
// in empty.
std::vector<std::string> tracked_files(std::string *why)
{
    std::vector<std::string> files;
    if (tool("git").empty()) {
        *why = "git is not installed";
        return files;
    }
    run_result listed = run_tool(tool("git"), {"-C", source_dir, "ls-files"});
    if (listed.status != 0) {
        *why = "the sources are not a git work tree: " + listed.err;
        return files;
    }
    // git lists what is in its index, which may include a file deleted from the work tree; only
    // those that exist as regular files are kept.
    for (const std::string &file : lines_of(listed.out))
        if (fs::is_regular_file(source_dir + "/" + file))
            files.push_back(file);
    return files;
}
