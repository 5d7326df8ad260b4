// SPDX-License-Identifier: GPL-3.0-or-later
// pagefetch: writes the document at a URL to standard output through the
// first of wget, lynx and curl that is installed and works, or the local FILE
// when none of them delivers.

#include "frame/frame.h"
#include "frame/project.h"
#include "pagefetch/capture.h"
#include "pagefetch/copy_file.h"
#include "support/support.h"

#include <stdio.h>
#include <stdlib.h>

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
    .usage_format = N_("Usage: %s [OPTION]... URL FILE\n"),
    .help_body = help_body,
    .notice_years = NETWORK_TOOLS_YEARS,
    .first_author = {.ascii = PAGEFETCH_AUTHOR, .utf8 = nullptr},
    .second_author = nullptr,
};

// execute's flags for the two kinds of child. Every child reads our
// standard input and is stopped when a fatal signal ends pagefetch. A
// probe's output is of no use. A download's output goes to pipes that
// pagefetch reads (see capture.h), so a tool that dies of any signal,
// SIGPIPE included, has failed.
static const execute_row PROBE = {
    .sigpipe_ok = false,
    .stdin_from_null = false,
    .stdout_to_null = true,
    .stderr_to_null = true,
    .kill_on_fatal_signal = true,
    .exit_on_failure = false,
};
static const execute_row DOWNLOAD = {
    .sigpipe_ok = false,
    .stdin_from_null = false,
    .stdout_to_null = false,
    .stderr_to_null = false,
    .kill_on_fatal_signal = true,
    .exit_on_failure = false,
};

// Each probe runs at most once per process; once probed, neither flag of
// the tool changes again.
static bool wget_probed, wget_usable;
static bool lynx_probed, lynx_usable;
static bool curl_probed, curl_usable;

// A probe passes when its status, with the bits in tolerated_bits cleared,
// is 0.
static bool run_probe(const char *tool, bool *probed, bool *usable,
                      int tolerated_bits)
{
    if (!*probed) {
        const char *const argv[] = {tool, "--version", nullptr};
        int status =
            execute(tool, tool, argv, PROBE.sigpipe_ok, PROBE.stdin_from_null,
                    PROBE.stdout_to_null, PROBE.stderr_to_null,
                    PROBE.kill_on_fatal_signal, PROBE.exit_on_failure, nullptr);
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

// A tool that is missing or unusable hands over to the next one, as one
// that cannot be run does.
static void not_run(download *d)
{
    d->status = CANNOT_RUN_STATUS;
    d->document = -1;
    d->problem = nullptr;
    d->words_length = 0;
}

// Every download is bounded in time: a server that stops sending ends it
// after 30 seconds without a byte, while a slow one that keeps sending is
// not cut. "--" keeps a URL that begins with "-" from being taken as an
// option. One try: a retry, resumed or not, would double the wait.
static void fetch_with_wget(const char *url, download *d)
{
    if (!probe_wget())
        return not_run(d);
    // --no-show-progress: the messages without the progress bar. With
    // --no-verbose wget would say nothing of a body cut short. An option and
    // its value share a line.
    // clang-format off
    const char *const argv[] = {
        "wget", "--no-show-progress",
        "--output-document", "-",
        "--timeout", "30",
        "--tries", "1",
        "--user-agent", "pagefetch",
        "--", url, nullptr};
    // clang-format on
    run_download(argv, &DOWNLOAD, false, d);
}

// lynx exits with 0 after an HTTP error such as 404, printing the error
// page; -error_file records the server's answers, which tell pagefetch.
// The file is pagefetch's own, on descriptor ANSWERS_FD.
static void fetch_with_lynx(const char *url, download *d)
{
    if (!probe_lynx())
        return not_run(d);
    // clang-format off
    const char *const argv[] = {
        "lynx", "-useragent=pagefetch", "-source",
        "-connect_timeout=30", "-read_timeout=30",
        "-error_file=/dev/fd/3",
        "--", url, nullptr};
    // clang-format on
    static_assert(ANSWERS_FD == 3);
    run_download(argv, &DOWNLOAD, true, d);
}

// --fail makes an HTTP error a failure rather than a document, --location
// follows redirects as wget and lynx do, and --globoff keeps braces and
// brackets in the URL from expanding into several fetches. --show-error
// tells why it failed in spite of --silent. Below one byte a second for 30
// seconds the transfer is given up.
static void fetch_with_curl(const char *url, download *d)
{
    if (!probe_curl())
        return not_run(d);
    // clang-format off
    const char *const argv[] = {
        "curl", "--silent", "--show-error", "--fail", "--location", "--globoff",
        "--connect-timeout", "30",
        "--speed-limit", "1", "--speed-time", "30",
        "--user-agent", "pagefetch",
        "--", url, nullptr};
    // clang-format on
    run_download(argv, &DOWNLOAD, false, d);
}

static void fetch_to_stdout(const char *url, const char *file)
{
    if (show_progress) {
        fprintf(stderr, _("Retrieving %s..."), url);
        fflush(stderr);
    }
    // Only a tool that is missing, unusable or cannot be run hands over to
    // the next one; any other failure ends the chain.
    static download d;
    fetch_with_wget(url, &d);
    if (d.status == CANNOT_RUN_STATUS)
        fetch_with_lynx(url, &d);
    if (d.status == CANNOT_RUN_STATUS)
        fetch_with_curl(url, &d);
    if (d.status == 0) {
        deliver_document(&d, show_progress);
        if (show_progress)
            fputs(_(" done.\n"), stderr);
        return;
    }
    if (show_progress)
        fputs(_(" failed.\n"), stderr);
    // The tool's words wait until the progress line is whole; with -q
    // nothing of the tools reaches standard error.
    explain_failure(&d, show_progress);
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
        die(0, "%s", _("expected two arguments"));
    fetch_to_stdout(argv[optind], argv[optind + 1]);
    exit(0);
}
