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
    // When true the download also logs, on a line of its own, what the
    // directory $TMPDIR holds while it runs.
    bool log_temporary_directory = false;
};

// Writes the stand-in as dir/TOOL, logging to log_path. The script needs
// nothing on PATH: its interpreter is named by absolute path and it uses
// only the shell's built-in commands.
void write_stand_in(const std::string &dir, const stand_in &tool,
                    const std::string &log_path);

std::string default_body(const std::string &tool);

// The log lines that the stand-ins write for pagefetch's calls.
std::string probe_line(const std::string &tool);
std::string download_line(const std::string &tool, const std::string &url);

// The arguments that pagefetch gives each tool before the URL.
std::vector<std::string> download_options(const std::string &tool);

// A run of the built pagefetch, named "pagefetch", in the directory cwd, with
// base_env() plus env.
run_request pagefetch_request(const std::string &cwd,
                              std::vector<std::string> args,
                              const std::vector<std::string> &env);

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
