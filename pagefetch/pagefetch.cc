// SPDX-License-Identifier: GPL-3.0-or-later
// pagefetch: writes the document at a URL to standard output through the
// first of wget, lynx and curl that is installed and works, or the local FILE
// when none of them delivers.

#include "frame/frame.h"
#include "frame/project.h"
#include "pagefetch/capture.h"
#include "pagefetch/copy_file.h"
#include "support/support.h"

#include <error.h>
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

// A probe's output is of no use; it reads our standard input and is stopped
// when a fatal signal ends pagefetch. Downloads are run as capture.h says.
static const execute_options PROBE = {
    .stdout_fd = NULL_DEVICE,
    .stderr_fd = NULL_DEVICE,
    .kill_on_fatal_signal = true,
};

// A download tool: how it is checked, the options it is given before "--"
// and the URL, and how it is run.
struct download_tool {
    const char *name;
    // "TOOL --version" passes when its status, with these bits cleared, is
    // 0.
    int probe_tolerates;
    const char *const *options; // ends with nullptr
    download_way way;
};

// Every download is bounded in time by pagefetch itself (see capture.h);
// each tool keeps its own limit on connecting. "--" keeps the URL from
// ever being taken as an option. One try: a retry, resumed or not, would
// double the wait.
//
// wget: --no-show-progress, the messages without the progress bar. With
// --no-verbose wget would say nothing of a body cut short. An option and
// its value share a line. wget writes each block as it comes and reports
// a failing write.
// clang-format off
static constexpr const char *const wget_options[] = {
    "--no-show-progress",
    "--output-document", "-",
    "--dns-timeout", "30", "--connect-timeout", "30",
    "--tries", "1",
    "--user-agent", "pagefetch",
    nullptr};
// clang-format on

// lynx exits with 0 after an HTTP error such as 404, printing the error
// page; -error_file records the server's answers, which tell pagefetch.
// The file is pagefetch's own, on descriptor ANSWERS_FD. lynx does not tell
// of a failing write, so pagefetch writes the document itself.
static_assert(ANSWERS_FD == 3);
static constexpr const char *const lynx_options[] = {
    "-useragent=pagefetch", "-source", "-connect_timeout=30",
    "-error_file=/dev/fd/3", nullptr};

// curl: --fail makes an HTTP error a failure rather than a document,
// --location follows redirects as wget and lynx do, and --globoff keeps
// braces and brackets in the URL from expanding into several fetches.
// --show-error tells why it failed in spite of --silent. --no-buffer writes
// each block as it comes, so that a slow document is seen to grow; curl
// reports a failing write.
// clang-format off
static constexpr const char *const curl_options[] = {
    "--silent", "--show-error", "--fail", "--location", "--globoff",
    "--no-buffer",
    "--connect-timeout", "30",
    "--user-agent", "pagefetch",
    nullptr};
// clang-format on

// The chain, in the order the tools are tried. curl --version exits with 2
// in some builds; that curl works all the same.
static constexpr download_tool tools[] = {
    {.name = "wget",
     .probe_tolerates = 0,
     .options = wget_options,
     .way = {.writes_capture_file = true, .records_answers = false}},
    {.name = "lynx",
     .probe_tolerates = 0,
     .options = lynx_options,
     .way = {.writes_capture_file = false, .records_answers = true}},
    {.name = "curl",
     .probe_tolerates = 2,
     .options = curl_options,
     .way = {.writes_capture_file = true, .records_answers = false}},
    {.name = nullptr, .probe_tolerates = 0, .options = nullptr, .way = {}},
};

// The longest command line: the tool, its options, "--", the URL and the
// end.
static constexpr size_t longest_command_line(void)
{
    size_t longest = 0;
    for (const download_tool *tool = tools; tool->name != nullptr; tool++) {
        size_t n = 0;
        while (tool->options[n] != nullptr)
            n++;
        longest = n > longest ? n : longest;
    }
    return longest + 4;
}

static bool passes_probe(const download_tool *tool)
{
    const char *const argv[] = {tool->name, "--version", nullptr};
    int status = execute(tool->name, tool->name, argv, &PROBE, nullptr);
    return (status & ~tool->probe_tolerates) == 0;
}

// A tool that is missing or unusable hands over to the next one, as one
// that cannot be run does.
static void fetch_with(const download_tool *tool, const char *url, download *d)
{
    if (!passes_probe(tool)) {
        start_download(tool->name, d);
        d->outcome = TOOL_NOT_RUN;
        return;
    }
    const char *argv[longest_command_line()];
    size_t n = 0;
    argv[n++] = tool->name;
    for (const char *const *o = tool->options; *o != nullptr; o++)
        argv[n++] = *o;
    argv[n++] = "--";
    argv[n++] = url;
    argv[n] = nullptr;
    run_download(argv, &tool->way, d);
}

// The schemes that every tool of the chain fetches over the network, each
// with its "://". lynx would also take a local path, an empty word or a
// file: URL and print a local file as the document; wget and curl guess a
// scheme for a word without one.
static const char *const network_schemes[] = {"http://", "https://", "ftp://",
                                              "ftps://", nullptr};

static char ascii_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

static bool names_network_scheme(const char *url)
{
    for (const char *const *scheme = network_schemes; *scheme != nullptr;
         scheme++) {
        size_t i = 0;
        // A scheme is the same in either case.
        while ((*scheme)[i] != '\0' && ascii_lower(url[i]) == (*scheme)[i])
            i++;
        if ((*scheme)[i] == '\0')
            return true;
    }
    return false;
}

static void fetch_to_stdout(const char *url, const char *file)
{
    if (show_progress) {
        fprintf(stderr, _("Retrieving %s..."), url);
        fflush(stderr);
    }
    if (!names_network_scheme(url)) {
        if (show_progress)
            fputs(_(" failed.\n"), stderr);
        error(0, 0,
              _("the URL \"%s\" does not begin with http://, https://, "
                "ftp:// or ftps://"),
              url);
        copy_file_to_stdout(file);
        return;
    }
    // Only a tool that is missing, unusable or cannot be run hands over to
    // the next one; any other failure ends the chain.
    static download d;
    for (const download_tool *tool = tools; tool->name != nullptr; tool++) {
        fetch_with(tool, url, &d);
        if (d.outcome != TOOL_NOT_RUN)
            break;
    }
    if (d.outcome == DOCUMENT_HELD) {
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
