// SPDX-License-Identifier: GPL-3.0-or-later
// hostname: prints the machine's host name in one of four forms.

#include "frame/frame.h"
#include "frame/project.h"
#include "support/support.h"

#include <arpa/inet.h>
#include <errno.h>
#include <limits.h>
#include <netdb.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum host_name_format {
    FORMAT_DEFAULT,
    FORMAT_SHORT,
    FORMAT_LONG,
    FORMAT_IP,
};

// One of host_name_format, set by the options; an int, as the frame stores
// every own-option setting.
static int output_format = FORMAT_DEFAULT;

static const struct option long_options[] = {
    {"fqdn", no_argument, nullptr, 'f'},
    {"help", no_argument, nullptr, 'h'},
    {"ip-address", no_argument, nullptr, 'i'},
    {"long", no_argument, nullptr, 'f'},
    {"short", no_argument, nullptr, 's'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

static const own_option own_options[] = {
    {'s', &output_format, FORMAT_SHORT},
    {'f', &output_format, FORMAT_LONG},
    {'i', &output_format, FORMAT_IP},
    {0, nullptr, 0},
};

static const help_item help_body[] = {
    {N_("Print the machine's hostname.\n")},
    HELP_BLANK,
    {N_("Output format:\n")},
    {N_("  -s, --short                 short host name\n")},
    {N_("  -f, --fqdn, --long          long host name, includes fully "
        "qualified domain\n"
        "                                name, and aliases\n")},
    {N_("  -i, --ip-address            addresses for the hostname\n")},
    HELP_BLANK,
    HELP_INFORMATIVE_HEADING,
    HELP_OPTION_HELP,
    HELP_OPTION_VERSION,
    HELP_BLANK,
    HELP_END,
};

static const program_frame hostname_frame = {
    .short_options = "fhisV",
    .long_options = long_options,
    .own_options = own_options,
    .progname_prefix = true,
    .usage_format = N_("Usage: %s [OPTION]\n"),
    .help_body = help_body,
    .notice_years = NETWORK_TOOLS_YEARS,
    .first_author = {.ascii = HOSTNAME_AUTHOR, .utf8 = nullptr},
    .second_author = nullptr,
};

// The copy lives until the process ends; kept reachable for leak checkers.
static char *host_name;

static void print_addresses(const struct hostent *entry)
{
    if (entry == nullptr || entry->h_addr_list == nullptr)
        return;
    char text[INET6_ADDRSTRLEN];
    for (char **address = entry->h_addr_list; *address != nullptr; address++) {
        socklen_t size;
        if (entry->h_addrtype == AF_INET6)
            size = INET6_ADDRSTRLEN;
        else if (entry->h_addrtype == AF_INET)
            size = INET_ADDRSTRLEN;
        else
            continue;
        if (inet_ntop(entry->h_addrtype, *address, text, size) != nullptr)
            printf("[%s]\n", text);
    }
}

static void print_host_name(void)
{
    char buffer[HOST_NAME_MAX + 1];
    // The whole buffer goes to the query: a name of HOST_NAME_MAX
    // characters, which the kernel allows, needs every byte with its
    // terminator, and the C library fails with ENAMETOOLONG when given less.
    if (gethostname(buffer, sizeof buffer) < 0) {
        int errnum = errno; // before the lookup of the message
        die(errnum, "%s", _("could not get host name"));
    }
    buffer[HOST_NAME_MAX] = '\0';
    host_name = xstrdup(buffer);

    switch (output_format) {
    case FORMAT_DEFAULT:
        puts(host_name);
        break;
    case FORMAT_SHORT: {
        char *dot = strchr(host_name, '.');
        if (dot != nullptr)
            *dot = '\0';
        puts(host_name);
        break;
    }
    case FORMAT_LONG: {
        const struct hostent *entry = gethostbyname(host_name);
        if (entry == nullptr) {
            puts(host_name);
            break;
        }
        puts(entry->h_name);
        if (entry->h_aliases != nullptr)
            for (char **alias = entry->h_aliases; *alias != nullptr; alias++)
                puts(*alias);
        break;
    }
    case FORMAT_IP:
        print_addresses(gethostbyname(host_name));
        break;
    default:
        abort();
    }
}

int main(int argc, char **argv)
{
    start_program(argv, &hostname_frame);
    output_format = FORMAT_DEFAULT;
    frame_flags flags = read_options(argc, argv, &hostname_frame);
    if (flags.version_requested)
        print_version(&hostname_frame);
    if (flags.help_requested)
        print_help(&hostname_frame);
    if (optind != argc)
        die(0, "%s", _("too many arguments"));
    print_host_name();
    exit(0);
}
