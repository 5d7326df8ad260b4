// hostname's four forms under host names and host tables that the test
// controls: each run gets its own UTS namespace with the name set, and a
// mount namespace in which /etc/hosts and /etc/nsswitch.conf are the test's.

#include "tests/harness.h"

#include <gtest/gtest.h>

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

class HostnameForms : public testing::Test {
  protected:
    temp_dir files;

    void SetUp() override
    {
        SKIP_WITHOUT_NAMESPACES();
    }

    run_result run_as(const std::string &name, std::vector<std::string> args)
    {
        run_request request;
        request.program = program;
        request.args = std::move(args);
        request.hostname = name;
        request.binds = {
            {files.file("hosts", hosts_table), "/etc/hosts"},
            {files.file("nsswitch.conf", "hosts: files\n"),
             "/etc/nsswitch.conf"},
        };
        return run(request);
    }
};

struct form_case {
    std::string host_name;
    std::vector<std::string> args;
    std::string out;
};

const form_case form_cases[] = {
    // As the system reports it.
    {"box.lan.example", {}, "box.lan.example\n"},
    {"box.lan.example", {"--"}, "box.lan.example\n"},
    // Short: up to the first dot only.
    {"nodots", {"-s"}, "nodots\n"},
    {"a.b.c.d", {"-s"}, "a\n"},
    {"a.b.c.d", {"--short"}, "a\n"},
    {".leading", {"-s"}, "\n"},
    {"trailing.", {"-s"}, "trailing\n"},
    // Long: the canonical name, then every alias in the table's order.
    {"box.lan.example",
     {"-f"},
     "canon.example.org\nalias-one\nbox.lan.example\nalias-two\n"},
    {"plain.example.net", {"--long"}, "plain.example.net\n"},
    // Unresolvable: the whole name, not cut at the dot.
    {"unknown.name.example", {"--fqdn"}, "unknown.name.example\n"},
    // Addresses, one per line in the resolver's order.
    {"multi", {"-i"}, "[198.51.100.1]\n[198.51.100.2]\n[203.0.113.77]\n"},
    {"box.lan.example", {"--ip-address"}, "[192.0.2.7]\n"},
    {"unknown.name.example", {"-i"}, ""},
    // The last format option wins, in every spelling.
    {"box.lan.example",
     {"-s", "-f"},
     "canon.example.org\nalias-one\nbox.lan.example\nalias-two\n"},
    {"box.lan.example", {"-f", "-s"}, "box\n"},
    {"box.lan.example", {"-sfi"}, "[192.0.2.7]\n"},
    {"box.lan.example", {"--long", "--short"}, "box\n"},
    {"box.lan.example", {"-i", "-f", "-s"}, "box\n"},
    // Every long name has its own first letter, so any prefix will do.
    {"box.lan.example", {"--ip"}, "[192.0.2.7]\n"},
    {"box.lan.example", {"--s"}, "box\n"},
    {"plain.example.net", {"--fq"}, "plain.example.net\n"},
    {"plain.example.net", {"--l"}, "plain.example.net\n"},
    // A name of 64 characters, the most the kernel allows, in every form.
    {long64, {}, long64 + "\n"},
    {long64, {"-s"}, "abcdefghijklmnopqrstuvwxyz0123\n"},
    {long64, {"-f"}, long64 + "\n"},
    {long64, {"-i"}, "[192.0.2.64]\n"},
};

TEST_F(HostnameForms, PrintsTheSelectedForm)
{
    for (const form_case &c : form_cases) {
        std::string args;
        for (const std::string &a : c.args)
            args += " " + a;
        SCOPED_TRACE("host name '" + c.host_name + "', arguments:" + args);
        run_result r = run_as(c.host_name, c.args);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

TEST_F(HostnameForms, SixtyFourCharacterNameUnresolved)
{
    // Not in the table: -f falls back to the whole name.
    std::string name(64, 'q');
    run_result r = run_as(name, {"--long"});
    EXPECT_EQ(r.out, name + "\n");
    EXPECT_EQ(r.status, 0);
}

TEST(HostnameQuery, FailureCarriesTheSystemText)
{
    // The C library asks the kernel through uname; make that call fail.
    run_request request;
    request.program = program;
    request.failing_syscalls = {SYS_uname};
    request.failing_errno = EACCES;
    run_result r = run(request);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              program + ": could not get host name: Permission denied\n");
    EXPECT_EQ(r.status, 1);
}

TEST(HostnameQuery, OperandsAreRefusedBeforeTheQuery)
{
    // With the query broken, an operand still gives the operand error.
    run_request request;
    request.program = program;
    request.args = {"-s", "name"};
    request.failing_syscalls = {SYS_uname};
    run_result r = run(request);
    EXPECT_EQ(r.err, program + ": too many arguments\n");
    EXPECT_EQ(r.status, 1);
}

} // namespace
