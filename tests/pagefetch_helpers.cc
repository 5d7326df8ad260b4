// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/pagefetch_helpers.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#ifndef PAGEFETCH_PRELOAD
#define PAGEFETCH_PRELOAD ""
#endif
#ifndef PAGEFETCH_SERVER
#define PAGEFETCH_SERVER ""
#endif

const std::string SERVER_DOCUMENT = "<html><body>the document</body></html>\n";
const std::string SERVER_ERROR_PAGE =
    "<html><body>no such page</body></html>\n";
const std::string SERVER_SHORT_SENT = "the first part of a longer body";
const std::string SERVER_TRICKLE_DOCUMENT = "slow";
const std::string SERVER_PAUSE_SENT = "the first bytes, ";
const std::string SERVER_CHUNKED_DOCUMENT =
    "the first chunk, the second chunk\n";
// A strict prefix of SERVER_CHUNKED_DOCUMENT that stops inside the word "second", so a change to
// the wording of one has to be carried over to the other.
const std::string SERVER_CHUNKED_CUT_SENT = "the first chunk, the sec";

std::string server_slow_document()
{
    // Each line is 30 characters of text, 69 dots and a newline, exactly 100 bytes, so the whole
    // document is 6000 bytes. The line number makes every line different, which shows up lost or
    // reordered output.
    std::string text;
    for (int i = 0; i < 60; i++) {
        char line[40];
        snprintf(line, sizeof line, "slow line %04d of the document", i);
        text += line + std::string(69, '.') + "\n";
    }
    return text;
}

std::string enter_loopback_network()
{
    // The static initialiser runs the lambda once per process, and later calls return the stored
    // reason, whether that was success or failure. Without it each call would unshare again and
    // leave sockets and servers made earlier behind in another namespace.
    static std::string reason = [] {
        if (geteuid() != 0)
            return std::string("needs root to make a network namespace");
        if (unshare(CLONE_NEWNET) != 0)
            return std::string("unshare of a network namespace refused: ") +
                   strerror(errno);
        int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        // The loopback interface of a new namespace starts out down. Its flags are read first and
        // written back with IFF_UP added, so the others keep their values.
        struct ifreq request = {};
        strcpy(request.ifr_name, "lo");
        bool up = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &request) == 0;
        request.ifr_flags |= IFF_UP;
        up = up && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
        // Saved before close, which may overwrite errno and so spoil the message below.
        int err = errno;
        if (fd >= 0)
            close(fd);
        if (!up)
            return std::string("cannot bring up the loopback interface: ") +
                   strerror(err);
        return std::string();
    }();
    return reason;
}

std::string mount_small_tmpfs(const std::string &path, size_t size,
                              bool read_only)
{
    if (geteuid() != 0)
        return "needs root to mount a tmpfs";
    // A new mount namespace inherits the propagation type of its mounts. Making everything under /
    // private first keeps the tmpfs from spreading back to the namespace the process came from.
    // Unlike the network namespace, this one is made anew by each call.
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("cannot make a mount namespace: ") + strerror(errno);
    std::string options = "size=" + std::to_string(size);
    if (mount("tmpfs", path.c_str(), "tmpfs", read_only ? MS_RDONLY : 0,
              options.c_str()) != 0)
        return "cannot mount a tmpfs on " + path + ": " + strerror(errno);
    return "";
}

static std::string shell_quoted(const std::string &text)
{
    // Inside single quotes the shell treats every character literally except the quote itself,
    // which has to close the string, add an escaped quote and open it again: it's becomes
    // 'it'\''s'.
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

std::string tool_path(const std::string &tool)
{
    for (const char *dir : {"/usr/bin/", "/bin/"})
        if (access((dir + tool).c_str(), X_OK) == 0)
            return dir + tool;
    return "";
}

std::string link_tool_alone(const std::string &bin, const std::string &tool)
{
    std::string installed = tool_path(tool);
    if (installed.empty())
        return tool + " is not installed";
    std::filesystem::create_directories(bin);
    // create_directories accepts a directory that already exists, but create_symlink throws if the
    // link does, so a tool can be linked only once into the same bin.
    std::filesystem::create_symlink(installed, bin + "/" + tool);
    return "";
}

std::string default_body(const std::string &tool)
{
    return "document from " + tool + "\n";
}

void write_stand_in(const std::string &dir, const stand_in &tool,
                    const std::string &log_path)
{
    std::string body = tool.body.empty() ? default_body(tool.tool) : tool.body;
    std::string log = shell_quoted(log_path);
    // The call is logged before the script decides between probe and download, so both kinds leave
    // a line in the format of probe_line and download_line. Only a lone --version counts as a
    // probe; with any further argument the script goes on to the download part.
    std::string script = "#!/bin/sh\n"
                         "{ printf '%s' " +
                         tool.tool +
                         "\n"
                         "  for a in \"$@\"; do printf ' [%s]' \"$a\"; done\n"
                         "  printf '\\n'; } >> " +
                         log +
                         "\n"
                         "if [ \"$#\" = 1 ] && [ \"$1\" = --version ]; then\n"
                         "  printf 'probe output\\n'\n"
                         "  printf 'probe diagnostics\\n' >&2\n"
                         "  exit " +
                         std::to_string(tool.probe_status) +
                         "\n"
                         "fi\n";
    if (tool.log_temporary_directory)
        script += "set -- \"$TMPDIR\"/*\n"
                  "printf 'TMPDIR holds [%s]\\n' \"$*\" >> " +
                  log + "\n";
    script += "printf '%s' " + shell_quoted(body) +
              "\n"
              "printf '%s' " +
              shell_quoted(tool.error_text) + " >&2\n";
    // The shell sends the signal to itself after the body and error text are written. The exit
    // line that follows is reached only if the signal does not end the shell.
    if (tool.download_signal != 0)
        script += "kill -" + std::to_string(tool.download_signal) + " $$\n";
    script += "exit " + std::to_string(tool.download_status) + "\n";
    write_file(dir + "/" + tool.tool, script, 0755);
}

std::vector<std::string> download_options(const std::string &tool)
{
    if (tool == "wget")
        return {"--no-show-progress",
                "--output-document",
                "-",
                "--dns-timeout",
                "30",
                "--connect-timeout",
                "30",
                "--tries",
                "1",
                "--user-agent",
                "pagefetch",
                "--"};
    if (tool == "lynx")
        return {"-useragent=pagefetch", "-source", "-connect_timeout=30",
                "-error_file=/dev/fd/3", "--"};
    if (tool == "curl")
        return {"--silent",
                "--show-error",
                "--fail",
                "--location",
                "--globoff",
                "--no-buffer",
                "--connect-timeout",
                "30",
                "--user-agent",
                "pagefetch",
                "--"};
    throw std::invalid_argument(tool);
}

std::string probe_line(const std::string &tool)
{
    return tool + " [--version]\n";
}

std::string download_line(const std::string &tool, const std::string &url)
{
    std::string line = tool;
    for (const std::string &a : download_options(tool))
        line += " [" + a + "]";
    return line + " [" + url + "]\n";
}

run_request pagefetch_request(const std::string &cwd,
                              std::vector<std::string> args,
                              const std::vector<std::string> &env)
{
    run_request r;
    r.program = PAGEFETCH_BIN;
    r.argv0 = "pagefetch";
    r.args = std::move(args);
    r.env = base_env(env);
    r.cwd = cwd;
    r.timeout_seconds = 20;
    return r;
}

std::vector<std::string> with_preload(std::vector<std::string> settings)
{
    // AddressSanitizer reads a colon-separated list in which a later setting wins, so the caller's
    // options are kept and this one goes last: detect_leaks=0 becomes
    // detect_leaks=0:verify_asan_link_order=0.
    std::string asan = "verify_asan_link_order=0";
    if (const char *options = getenv("ASAN_OPTIONS"))
        asan = std::string(options) + ":" + asan;
    settings.push_back("LD_PRELOAD=" PAGEFETCH_PRELOAD);
    settings.push_back("ASAN_OPTIONS=" + asan);
    return settings;
}

std::string all_byte_values(size_t size)
{
    std::string bytes(size, '\0');
    // As 7 is odd, each block of 256 bytes holds every value once. Adding i / 256 shifts each
    // block by one, so byte 0 is 0 and byte 256 is 1; a block that is dropped, repeated or swapped
    // with its neighbour therefore changes the contents. The pattern repeats only after 65536
    // bytes.
    for (size_t i = 0; i < size; i++)
        bytes[i] = (char)(unsigned char)(i * 7 + i / 256);
    return bytes;
}

loopback_server::loopback_server()
{
    int in_pipe[2], out_pipe[2];
    // Close-on-exec keeps the pipe ends out of the programs started later. Above all, the server
    // must not inherit the writing end of its own standard input, or it would never see end of
    // file there. The copies that dup2 makes below do not carry the flag and survive the exec.
    if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0) {
        error = "pipe failed";
        return;
    }
    pid = fork();
    if (pid < 0) {
        error = "fork failed";
        return;
    }
    if (pid == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        const char *argv[] = {"/usr/bin/python3", PAGEFETCH_SERVER, nullptr};
        execv(argv[0], (char **)argv);
        // Reached only when execv fails. _exit skips the exit handlers and buffered output that
        // the child copied from the test program.
        _exit(127);
    }
    close(in_pipe[0]);
    // The parent has to give up its writing end before it reads: if the server dies without
    // printing a line, the read then reports end of file instead of blocking forever.
    close(out_pipe[1]);
    control = in_pipe[1];
    std::string line;
    char c;
    // The server announces its port as the first line of its output. If it ends early the line is
    // empty, atoi gives 0 and error is set.
    while (read(out_pipe[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(out_pipe[0]);
    port = atoi(line.c_str());
    if (port <= 0)
        error = "the loopback server did not start (/usr/bin/python3 " +
                std::string(PAGEFETCH_SERVER) + ")";
}

loopback_server::~loopback_server()
{
    if (control >= 0)
        close(control);
    // The check also protects against a failed fork, since kill with a pid of -1 would signal
    // every process this one may signal. Waiting afterwards leaves no zombie.
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

const loopback_server &shared_loopback_server()
{
    // The object is never deleted, so its destructor does not run; the server sees end of file
    // when the exiting process's control descriptor is closed. Callers find a failed start in
    // error.
    static const loopback_server *server = new loopback_server;
    return *server;
}

std::string loopback_server::url(const std::string &path) const
{
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

refusing_port::refusing_port()
{
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed address asks for port 0, which lets the kernel choose a free one; getsockname
    // then reports which it was. Keeping the socket bound stops another program from taking the
    // port, and without listen a connection to it is refused.
    struct sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || bind(fd, (struct sockaddr *)&address, size) != 0 ||
        getsockname(fd, (struct sockaddr *)&address, &size) != 0)
        throw std::runtime_error("cannot bind a socket on 127.0.0.1");
    port = ntohs(address.sin_port);
}

refusing_port::~refusing_port()
{
    if (fd >= 0)
        close(fd);
}
