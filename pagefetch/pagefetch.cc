// pagefetch: writes the document at a URL to standard output through the
// first of wget, lynx and curl that is installed and works, or the local FILE
// when none of them delivers.

#include "frame/frame.h"
#include "frame/project.h"
#include "pagefetch/copy_file.h"
#include "support/support.h"

#include <errno.h>
#include <error.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int show_progress = true;

static const struct option long_options[] = {
    {"help", no_argument, nullptr, 'h'},
    {"quiet", no_argument, nullptr, 'q'},
    {"silent", no_argument, nullptr, 'q'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

static const own_option own_options[] = {
    {'q', &show_progress, false},
    {0, nullptr, 0},
};

static const help_item help_body[] = {
    {N_("Fetches and outputs the contents of an URL.  If the URL cannot be "
        "accessed,\nthe locally accessible FILE is used instead.\n")},
    HELP_BLANK,
    HELP_INFORMATIVE_HEADING,
    HELP_OPTION_HELP,
    HELP_OPTION_VERSION,
    {N_("  -q, --quiet, --silent       suppress progress indicators\n")},
    HELP_BLANK,
    HELP_END,
};

static const program_frame pagefetch_frame = {
    .short_options = "hqV",
    .long_options = long_options,
    .own_options = own_options,
    .progname_prefix = true,
    .usage_format = N_("Usage: %s [OPTION] URL FILE\n"),
    .help_body = help_body,
    .notice_years = NETWORK_TOOLS_YEARS,
    .first_author = {.ascii = PAGEFETCH_AUTHOR, .utf8 = nullptr},
    .second_author = nullptr,
};

// The status execute reports for a program that could not be run at all.
// A tool whose probe fails is treated the same way: the chain moves on.
static const int CANNOT_RUN = 127;

// Each probe runs at most once per process; once probed, neither flag of
// the tool changes again.
static bool wget_probed, wget_usable;
static bool lynx_probed, lynx_usable;
static bool curl_probed, curl_usable;

// A probe passes when its status, with the bits in tolerated_bits cleared,
// is 0. The probe's output is of no use and goes to the null device.
static bool run_probe(const char *tool, bool *probed, bool *usable,
                      int tolerated_bits)
{
    if (!*probed) {
        const char *const argv[] = {tool, "--version", nullptr};
        int status = execute(tool, tool, argv, false, false, true, true, true,
                             false, nullptr);
        *probed = true;
        *usable = (status & ~tolerated_bits) == 0;
    }
    return *usable;
}

static bool probe_wget(void)
{
    return run_probe("wget", &wget_probed, &wget_usable, 0);
}

static bool probe_lynx(void)
{
    return run_probe("lynx", &lynx_probed, &lynx_usable, 0);
}

// curl --version exits with 2 in some builds; that curl works all the same.
static bool probe_curl(void)
{
    return run_probe("curl", &curl_probed, &curl_usable, 2);
}

static const char *temporary_directory(void)
{
    const char *dir = getenv("TMPDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

// A descriptor above the standard three, so that when standard output was
// closed at start-up the capture file cannot take its place. -1 on failure.
static int above_standard_descriptors(int fd)
{
    if (fd < 0 || fd > STDERR_FILENO)
        return fd;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    int saved_errno = errno;
    close(fd);
    errno = saved_errno;
    return moved;
}

// A file without a name in dir, open for reading and writing, that vanishes
// with its descriptor. Where the file system cannot make one directly, a
// named file is made and removed at once. -1 with errno set on failure.
static int open_capture_file(const char *dir)
{
    int fd = open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        size_t length = strlen(dir);
        char *name = (char *)xmalloc(length + sizeof "/pagefetch-XXXXXX");
        memcpy(name, dir, length);
        memcpy(name + length, "/pagefetch-XXXXXX", sizeof "/pagefetch-XXXXXX");
        fd = mkostemp(name, O_CLOEXEC);
        int saved_errno = errno;
        if (fd >= 0 && unlink(name) != 0) {
            saved_errno = errno;
            close(fd);
            fd = -1;
        }
        free(name);
        errno = saved_errno;
    }
    return above_standard_descriptors(fd);
}

// Ends a fetch that cannot go on, keeping the progress line whole. The
// message has one %s for argument, or none when argument is null.
[[noreturn]] static void fetch_error(int errnum, const char *message,
                                     const char *argument)
{
    if (show_progress)
        fputs(_(" failed.\n"), stderr);
    if (argument == nullptr)
        error(1, errnum, "%s", _(message));
    else
        error(1, errnum, _(message), argument);
    __builtin_unreachable();
}

// Runs a download with a fresh capture file as its standard output, so that
// a tool that fails midway leaves nothing on pagefetch's own. Returns the
// tool's status; on status 0, *capture is the capture file with the
// document, else the capture file is discarded. Standard error is shared.
static int run_download(const char *const *argv, int *capture)
{
    const char *dir = temporary_directory();
    int fd = open_capture_file(dir);
    if (fd < 0)
        fetch_error(errno, N_("cannot create a temporary file in \"%s\""), dir);
    // When standard output was closed at start-up, it is closed again
    // after the run.
    int saved_stdout = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (saved_stdout < 0 && errno != EBADF)
        fetch_error(errno, N_("cannot redirect standard output"), nullptr);
    if (dup2(fd, STDOUT_FILENO) < 0)
        fetch_error(errno, N_("cannot redirect standard output"), nullptr);
    const char *tool = argv[0];
    int status = execute(tool, tool, argv, true, false, false, false, true,
                         false, nullptr);
    if (saved_stdout >= 0) {
        if (dup2(saved_stdout, STDOUT_FILENO) < 0)
            fetch_error(errno, N_("cannot redirect standard output"), nullptr);
        close(saved_stdout);
    } else {
        close(STDOUT_FILENO);
    }
    if (status != 0) {
        // Nothing is lost when closing a file that is thrown away fails.
        close(fd);
        return status;
    }
    *capture = fd;
    return 0;
}

// Copies the document that a download left in its capture file to standard
// output.
static void deliver_capture(int fd)
{
    const char *read_error = N_("error reading the temporary file in \"%s\"");
    if (lseek(fd, 0, SEEK_SET) != 0) {
        int errnum = errno;
        error(1, errnum, _(read_error), temporary_directory());
    }
    copy_descriptor_to_stdout(fd, read_error, temporary_directory());
    // The document is out; the file vanishes with its descriptor, so a
    // failing close loses nothing.
    close(fd);
}

static int fetch_with_wget(const char *url, int *capture)
{
    if (!probe_wget())
        return CANNOT_RUN;
    // "--" keeps a URL that begins with "-" from being taken as an option.
    const char *const argv[] = {
        "wget", "--quiet",      "--output-document", "-",  "--timeout",
        "30",   "--user-agent", "pagefetch",         "--", url,
        nullptr};
    return run_download(argv, capture);
}

static int fetch_with_lynx(const char *url, int *capture)
{
    if (!probe_lynx())
        return CANNOT_RUN;
    const char *const argv[] = {
        "lynx", "-useragent=pagefetch", "-source", "--", url, nullptr};
    return run_download(argv, capture);
}

// --fail makes an HTTP error a failure rather than a document, --location
// follows redirects as wget and lynx do, and --globoff keeps braces and
// brackets in the URL from expanding into several fetches.
static int fetch_with_curl(const char *url, int *capture)
{
    if (!probe_curl())
        return CANNOT_RUN;
    const char *const argv[] = {
        "curl",         "--silent",  "--fail", "--location", "--globoff",
        "--user-agent", "pagefetch", "--",     url,          nullptr};
    return run_download(argv, capture);
}

static void fetch_to_stdout(const char *url, const char *file)
{
    if (show_progress) {
        fprintf(stderr, _("Retrieving %s..."), url);
        fflush(stderr);
    }
    // Only a tool that is missing, unusable or cannot be run hands over to
    // the next one; any other failure ends the chain.
    int capture = -1;
    int status = fetch_with_wget(url, &capture);
    if (status == CANNOT_RUN)
        status = fetch_with_lynx(url, &capture);
    if (status == CANNOT_RUN)
        status = fetch_with_curl(url, &capture);
    if (status == 0) {
        if (show_progress)
            fputs(_(" done.\n"), stderr);
        deliver_capture(capture);
        return;
    }
    if (show_progress)
        fputs(_(" failed.\n"), stderr);
    copy_file_to_stdout(file);
}

int main(int argc, char **argv)
{
    start_program(argv, &pagefetch_frame);
    show_progress = true;
    frame_flags flags = read_options(argc, argv, &pagefetch_frame);
    if (flags.version_requested)
        print_version(&pagefetch_frame);
    if (flags.help_requested)
        print_help(&pagefetch_frame);
    if (argc - optind != 2)
        error(1, 0, "%s", _("expected two arguments"));
    fetch_to_stdout(argv[optind], argv[optind + 1]);
    exit(0);
}
