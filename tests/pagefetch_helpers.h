// SPDX-License-Identifier: GPL-3.0-or-later
// What pagefetch's tests share: recording stand-ins for the download tools,
// the exact command lines that pagefetch gives them, and a loopback HTTP
// server.
#pragma once

#include "tests/harness.h"

#include <sys/types.h>

#include <string>
#include <vector>

// A stand-in for wget, lynx or curl: a shell script that appends its
// arguments to a log, one line per call, and exits with probe_status when
// called as "TOOL --version" and with download_status otherwise, after
// writing body to its standard output and error_text to its standard error.
// A probe also writes to both streams, which pagefetch must discard.
struct stand_in {
    std::string tool;
    int probe_status = 0;
    int download_status = 0;
    std::string body;       // default: "document from TOOL\n"
    std::string error_text; // default: nothing
    // When not 0 the download, after writing body, dies of this signal
    // instead of exiting.
    int download_signal = 0;
    // When true the download also logs, on a line of its own, what the
    // directory $TMPDIR holds while it runs.
    bool log_temporary_directory = false;
};

// The installed tool's path in /usr/bin or /bin, else "".
std::string tool_path(const std::string &tool);

// Makes the directory bin, to be the whole search path, with a link to the
// installed tool alone. Empty on success, else why the tool is missing.
std::string link_tool_alone(const std::string &bin, const std::string &tool);

#define SKIP_WITHOUT_TOOL(bin, tool)                                           \
    do {                                                                       \
        std::string why_ = link_tool_alone(bin, tool);                         \
        if (!why_.empty())                                                     \
            GTEST_SKIP() << why_;                                              \
    } while (0)

// Writes the stand-in as dir/TOOL, logging to log_path. The script needs
// nothing on PATH: its interpreter is named by absolute path and it uses
// only the shell's built-in commands.
void write_stand_in(const std::string &dir, const stand_in &tool,
                    const std::string &log_path);

std::string default_body(const std::string &tool);

// The log lines that the stand-ins write for pagefetch's calls.
std::string probe_line(const std::string &tool);
std::string download_line(const std::string &tool, const std::string &url);

// The arguments that pagefetch gives each tool before the URL, from the
// tools' manuals: one try for wget, a limit on connecting for each, and
// output written as it comes.
std::vector<std::string> download_options(const std::string &tool);

// A run of the built pagefetch, named "pagefetch", in the directory cwd, with
// base_env() plus env.
run_request pagefetch_request(const std::string &cwd,
                              std::vector<std::string> args,
                              const std::vector<std::string> &env);

// settings with the library that some tests preload into pagefetch, which
// AddressSanitizer must let go first.
std::vector<std::string> with_preload(std::vector<std::string> settings);

// Every byte value, repeated up to size bytes.
std::string all_byte_values(size_t size);

// /usr/bin/python3 running tests/pagefetch_server.py on 127.0.0.1.
struct loopback_server {
    pid_t pid = -1;
    int control = -1; // the server's standard input; it ends at end of file
    int port = 0;
    std::string error; // why it could not be started, else empty
    loopback_server();
    ~loopback_server();
    loopback_server(const loopback_server &) = delete;
    loopback_server &operator=(const loopback_server &) = delete;
    std::string url(const std::string &path) const;
};

// The server's texts, as tests/pagefetch_server.py sends them.
extern const std::string SERVER_DOCUMENT;
extern const std::string SERVER_ERROR_PAGE;
extern const std::string SERVER_SHORT_SENT;
extern const std::string SERVER_TRICKLE_DOCUMENT;
extern const std::string SERVER_PAUSE_SENT;
extern const std::string SERVER_CHUNKED_DOCUMENT;
extern const std::string SERVER_CHUNKED_CUT_SENT;
std::string server_slow_document();
// /header-trickle: the pieces that the status line and headers come in.
const int SERVER_HEADER_PIECES = 4;
// /large: all_byte_values of this size.
const size_t SERVER_LARGE_SIZE = 5 * 1024 * 1024;

// The loopback server that every test of the program shares, started at
// the first call; it ends with the program. Call it inside the loopback
// network (SKIP_WITHOUT_LOOPBACK_NETWORK).
const loopback_server &shared_loopback_server();

// Puts this process, and so every process it starts from now on, into a
// network namespace of its own with the loopback interface alone, once:
// nothing a test starts can reach another machine or the machine's own
// services. Root only. Empty on success, else why it cannot be done.
std::string enter_loopback_network();

#define SKIP_WITHOUT_LOOPBACK_NETWORK()                                        \
    do {                                                                       \
        std::string why_ = enter_loopback_network();                           \
        if (!why_.empty())                                                     \
            GTEST_SKIP() << why_;                                              \
    } while (0)

// Mounts a tmpfs of size bytes on the directory path, read-only when asked,
// in a mount namespace of this process's own. Root only. Empty on success,
// else why not.
std::string mount_small_tmpfs(const std::string &path, size_t size,
                              bool read_only = false);

// A port on 127.0.0.1 that refuses connections while this object lives: a
// socket bound to it that does not listen.
struct refusing_port {
    int fd = -1;
    int port = 0;
    refusing_port();
    ~refusing_port();
    refusing_port(const refusing_port &) = delete;
    refusing_port &operator=(const refusing_port &) = delete;
};
