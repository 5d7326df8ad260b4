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

const host_row form_rows[] = {
    // As the system reports it.
    {box, {"Default", {}, {}, "", box + "\n", "", 0}},
    {box, {"DoubleDashAlone", {"--"}, {}, "", box + "\n", "", 0}},
    // Short: up to the first dot only.
    {"nodots", {"ShortWithoutDot", {"-s"}, {}, "", "nodots\n", "", 0}},
    {"a.b.c.d", {"ShortAtFirstDot", {"-s"}, {}, "", "a\n", "", 0}},
    {"a.b.c.d", {"ShortLong", {"--short"}, {}, "", "a\n", "", 0}},
    {".leading", {"ShortLeadingDot", {"-s"}, {}, "", "\n", "", 0}},
    {"trailing.", {"ShortTrailingDot", {"-s"}, {}, "", "trailing\n", "", 0}},
    // Long: the canonical name, then every alias in the table's order.
    {box, {"LongWithAliases", {"-f"}, {}, "", box_long, "", 0}},
    {plain, {"LongWithoutAliases", {"--long"}, {}, "", plain + "\n", "", 0}},
    // Unresolvable: the whole name, not cut at the dot.
    {unknown, {"LongUnresolved", {"--fqdn"}, {}, "", unknown + "\n", "", 0}},
    // Addresses, one per line in the resolver's order.
    {"multi", {"Addresses", {"-i"}, {}, "", multi_addresses, "", 0}},
    {box, {"AddressLong", {"--ip-address"}, {}, "", "[192.0.2.7]\n", "", 0}},
    {unknown, {"AddressUnresolved", {"-i"}, {}, "", "", "", 0}},
    // The last format option wins, in every spelling.
    {box, {"ShortThenLong", {"-s", "-f"}, {}, "", box_long, "", 0}},
    {box, {"LongThenShort", {"-f", "-s"}, {}, "", "box\n", "", 0}},
    {box, {"GroupedLastWins", {"-sfi"}, {}, "", "[192.0.2.7]\n", "", 0}},
    {box, {"LongNamesLastWins", {"--long", "--short"}, {}, "", "box\n", "", 0}},
    {box, {"ThreeLastWins", {"-i", "-f", "-s"}, {}, "", "box\n", "", 0}},
    // Every long name has its own first letter, so any prefix will do.
    {box, {"AbbreviatedIp", {"--ip"}, {}, "", "[192.0.2.7]\n", "", 0}},
    {box, {"AbbreviatedShort", {"--s"}, {}, "", "box\n", "", 0}},
    {plain, {"AbbreviatedFqdn", {"--fq"}, {}, "", plain + "\n", "", 0}},
    {plain, {"AbbreviatedLong", {"--l"}, {}, "", plain + "\n", "", 0}},
    // A name of 64 characters, the most the kernel allows, in every form.
    {long64, {"LongestDefault", {}, {}, "", long64 + "\n", "", 0}},
    {long64, {"LongestShort", {"-s"}, {}, "", long64_short, "", 0}},
    {long64, {"LongestLong", {"-f"}, {}, "", long64 + "\n", "", 0}},
    {long64, {"LongestAddress", {"-i"}, {}, "", "[192.0.2.64]\n", "", 0}},
    // Not in the table: -f falls back to the whole name.
    {unknown64,
     {"LongestUnresolved", {"--long"}, {}, "", unknown64 + "\n", "", 0}},
};

INSTANTIATE_TEST_SUITE_P(Table, HostnameForms, testing::ValuesIn(form_rows),
                         wrapped_row_name<host_row>);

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

const cli_row query_rows[] = {
    {"SystemText", {}, {}, "", "", query_failed, 1},
    // With the query broken, an operand still gives the operand error.
    {"OperandFirst", {"-s", "name"}, {}, "", "", too_many, 1},
};

INSTANTIATE_TEST_SUITE_P(Seccomp, HostnameQueryFails,
                         testing::ValuesIn(query_rows), row_name);

} // namespace
