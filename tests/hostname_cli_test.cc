// SPDX-License-Identifier: GPL-3.0-or-later
// hostname's four forms under host names and host tables that the test
// controls: each run gets its own UTS namespace with the name set, and a
// mount namespace in which /etc/hosts and /etc/nsswitch.conf are the test's.

#include "tests/harness.h"

#include <gtest/gtest.h>

#include <ostream>

#include <sys/syscall.h>

namespace {

const std::string program = HOSTNAME_BIN;

const std::string long64 =
    "abcdefghijklmnopqrstuvwxyz0123."    // 30 characters and the dot
    "abcdefghijklmnopqrstuvwxyz0123456"; // 33 more: 64 in all

const char hosts_table[] =
    "127.0.0.1 localhost\n"
    // The canonical name differs from the host name, which is an alias.
    "192.0.2.7 canon.example.org alias-one box.lan.example alias-two\n"
    "192.0.2.9 plain.example.net\n"
    // Several addresses for one name, in this order.
    "198.51.100.1 multi\n"
    "198.51.100.2 multi\n"
    "203.0.113.77 multi\n"
    // The lookup gives IPv4 addresses alone.
    "2001:db8::5 dual\n"
    "192.0.2.5 dual\n"
    "2001:db8::6 sixonly\n"
    "192.0.2.64 abcdefghijklmnopqrstuvwxyz0123."
    "abcdefghijklmnopqrstuvwxyz0123456\n";

// A row and the host name it runs under.
struct host_row {
    std::string host_name;
    cli_row row;
};

void PrintTo(const host_row &c, std::ostream *os)
{
    *os << "host name '" << c.host_name << "', ";
    PrintTo(c.row, os);
}

class HostnameForms : public testing::TestWithParam<host_row> {
  protected:
    temp_dir files;

    void SetUp() override
    {
        SKIP_WITHOUT_NAMESPACES();
    }
};

TEST_P(HostnameForms, Prints)
{
    run_request request;
    request.hostname = GetParam().host_name;
    request.binds = {
        {files.file("hosts", hosts_table), "/etc/hosts"},
        {files.file("nsswitch.conf", "hosts: files\n"), "/etc/nsswitch.conf"},
    };
    expect_row(program, GetParam().row, request);
}

const std::string box = "box.lan.example";
const std::string plain = "plain.example.net";
const std::string unknown = "unknown.name.example";
const std::string box_long =
    "canon.example.org\nalias-one\nbox.lan.example\nalias-two\n";
const std::string multi_addresses =
    "[198.51.100.1]\n[198.51.100.2]\n[203.0.113.77]\n";
const std::string long64_short = "abcdefghijklmnopqrstuvwxyz0123\n";
const std::string unknown64(64, 'q');

// clang-format off
const host_row form_rows[] = {
    // As the system reports it.
    {box, {.name = "Default", .stdout_ = box + "\n"}},
    {box, {.name = "DoubleDashAlone", .args = {"--"}, .stdout_ = box + "\n"}},
    // Short: up to the first dot only.
    {"nodots", {.name = "ShortWithoutDot", .args = {"-s"},
                .stdout_ = "nodots\n"}},
    {"a.b.c.d", {.name = "ShortAtFirstDot", .args = {"-s"}, .stdout_ = "a\n"}},
    {"a.b.c.d", {.name = "ShortLong", .args = {"--short"}, .stdout_ = "a\n"}},
    {".leading", {.name = "ShortLeadingDot", .args = {"-s"}, .stdout_ = "\n"}},
    {"trailing.", {.name = "ShortTrailingDot", .args = {"-s"},
                   .stdout_ = "trailing\n"}},
    // Long: the canonical name, then every alias in the table's order.
    {box, {.name = "LongWithAliases", .args = {"-f"}, .stdout_ = box_long}},
    {plain, {.name = "LongWithoutAliases", .args = {"--long"},
             .stdout_ = plain + "\n"}},
    // Unresolvable: the whole name, not cut at the dot.
    {unknown, {.name = "LongUnresolved", .args = {"--fqdn"},
               .stdout_ = unknown + "\n"}},
    // Addresses, one per line in the resolver's order.
    {"multi", {.name = "Addresses", .args = {"-i"},
               .stdout_ = multi_addresses}},
    {box, {.name = "AddressLong", .args = {"--ip-address"},
           .stdout_ = "[192.0.2.7]\n"}},
    {unknown, {.name = "AddressUnresolved", .args = {"-i"}}},
    {"dual", {.name = "AddressIpv4Alone", .args = {"-i"},
              .stdout_ = "[192.0.2.5]\n"}},
    {"sixonly", {.name = "AddressIpv6Only", .args = {"-i"}}},
    // The last format option wins, in every spelling.
    {box, {.name = "ShortThenLong", .args = {"-s", "-f"}, .stdout_ = box_long}},
    {box, {.name = "LongThenShort", .args = {"-f", "-s"}, .stdout_ = "box\n"}},
    {box, {.name = "GroupedLastWins", .args = {"-sfi"},
           .stdout_ = "[192.0.2.7]\n"}},
    {box, {.name = "LongNamesLastWins", .args = {"--long", "--short"},
           .stdout_ = "box\n"}},
    {box, {.name = "ThreeLastWins", .args = {"-i", "-f", "-s"},
           .stdout_ = "box\n"}},
    // Every long name has its own first letter, so any prefix will do.
    {box, {.name = "AbbreviatedIp", .args = {"--ip"},
           .stdout_ = "[192.0.2.7]\n"}},
    {box, {.name = "AbbreviatedShort", .args = {"--s"}, .stdout_ = "box\n"}},
    {plain, {.name = "AbbreviatedFqdn", .args = {"--fq"},
             .stdout_ = plain + "\n"}},
    {plain, {.name = "AbbreviatedLong", .args = {"--l"},
             .stdout_ = plain + "\n"}},
    // A name of 64 characters, the most the kernel allows, in every form.
    {long64, {.name = "LongestDefault", .stdout_ = long64 + "\n"}},
    {long64, {.name = "LongestShort", .args = {"-s"}, .stdout_ = long64_short}},
    {long64, {.name = "LongestLong", .args = {"-f"}, .stdout_ = long64 + "\n"}},
    {long64, {.name = "LongestAddress", .args = {"-i"},
              .stdout_ = "[192.0.2.64]\n"}},
    // Not in the table: -f falls back to the whole name.
    {unknown64,
     {.name = "LongestUnresolved", .args = {"--long"},
      .stdout_ = unknown64 + "\n"}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, HostnameForms, testing::ValuesIn(form_rows),
                         case_name<host_row>);

// The C library asks the kernel through uname; that call fails here.
class HostnameQueryFails : public cli_table {};

TEST_P(HostnameQueryFails, Runs)
{
    run_request request;
    request.failing_syscalls = {SYS_uname};
    request.failing_errno = EACCES;
    expect_row(program, GetParam(), request);
}

const std::string query_failed =
    program + ": could not get host name: Permission denied\n";
const std::string too_many = program + ": too many arguments\n";

// clang-format off
const cli_row query_rows[] = {
    {.name = "SystemText", .stderr_ = query_failed, .status = 1},
    // With the query broken, an operand still gives the operand error.
    {.name = "OperandFirst", .args = {"-s", "name"}, .stderr_ = too_many,
     .status = 1},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Seccomp, HostnameQueryFails,
                         testing::ValuesIn(query_rows), case_name<cli_row>);

} // namespace
