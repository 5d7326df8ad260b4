// SPDX-License-Identifier: GPL-3.0-or-later
// The package's utility library.
//
// Functions whose names begin with "x" never fail: when memory is exhausted
// they report it and end the process, so their results are used untested.
// die never returns. Every other function returns a result that the caller
// must look at.
#pragma once

#include <iconv.h>
#include <libintl.h>
#include <stddef.h>
#include <sys/types.h>

#define _(text) gettext(text)
// Marks a text for translation where it is stored; it is translated later,
// where it is printed.
#define N_(text) text

// The invocation name, exactly as argv[0] gave it.
extern const char *program_name;
void set_program_name(const char *argv0);

// The part of a file name after its last "/" (the whole name if it has none).
// Trailing slashes are not part of the component: "a/b/" gives "b/".
const char *last_component(const char *file_name);

// The text to print for a person's name.
const char *proper_name(const char *name);
// Prefers the UTF-8 form when the locale's encoding can show it.
const char *proper_name_utf8(const char *ascii, const char *utf8);

// Registered with atexit: flushes and closes standard output and turns a
// failure into "write error" and status 1.
void close_stdout(void);
// The prefix of fatal messages, installed as error_print_progname.
void maybe_print_progname(void);

// Ends the process as error(1, errnum, format, ...) does: standard output
// flushed, then on standard error the prefix, the message, ": " and the
// system's text for errnum when it is not 0, and exit with status 1, so the
// atexit handlers still run. Every fatal error ends here, except the two
// that have their own ends: a usage error and a failed write at exit.
[[noreturn]] void die(int errnum, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

[[noreturn]] void xalloc_die(void);
// Called first by xalloc_die when set, on the thread whose allocation
// failed: a thread that must not end the process itself hands the failure
// to the one that may, and does not return.
extern void (*memory_exhausted_hook)(void);
void *xmalloc(size_t size);
// A null block is allowed; a size of 0 still gives a usable block.
void *xrealloc(void *block, size_t size);
char *xstrdup(const char *text);

// 0 when the two texts are equal ignoring the case of ASCII letters.
int c_strcasecmp(const char *a, const char *b);

// The locale's encoding as iconv_open accepts it; never freed by callers.
const char *locale_charset(void);

// Converts the whole block with cd. *result and *length hold an earlier
// buffer and its size (null and 0 at first). On success returns 0 and
// describes the output; it lies in the buffer passed in when it fitted, or
// in a new block, in which case the old buffer is still the caller's to free.
// On failure returns -1 with errno set; the buffer passed in is untouched.
int xmem_cd_iconv(const char *source, size_t source_length, iconv_t cd,
                  char **result, size_t *length);

// Writes all count bytes, retrying short writes and EINTR. Returns the number
// written, fewer only on error, with errno set.
size_t full_write(int fd, const void *buffer, size_t count);

// fd itself when it is above the standard three, else a close-on-exec copy
// above them, fd being closed: a descriptor opened while one of the
// standard streams was closed must not take its place and be handed to a
// child as that stream. -1 with errno set on failure.
int move_above_standard_streams(int fd);

// The status execute reports for a program that could not be run at all,
// as shells do.
enum { CANNOT_RUN_STATUS = 127 };

// Where a child's standard stream leads, when not to a descriptor of the
// caller's: to the caller's own stream, or to the null device.
enum child_stream : int { SAME_STREAM = -1, NULL_DEVICE = -2 };

// A descriptor of the caller's that the child gets under another number.
struct handed_descriptor {
    int fd;
    int as;
};

// How execute runs a child.
struct execute_options {
    // The child's standard input, output and error: SAME_STREAM,
    // NULL_DEVICE or a descriptor of the caller's above the standard three,
    // which the child gets as that stream.
    int stdin_fd = SAME_STREAM;
    int stdout_fd = SAME_STREAM;
    int stderr_fd = SAME_STREAM;
    // handed_count further descriptors, each given as its number `as`
    // (above the standard three) after the streams are in place.
    const handed_descriptor *handed = nullptr;
    int handed_count = 0;
    // A child ended by SIGPIPE counts as a success.
    bool sigpipe_ok = false;
    // A fatal signal that comes while the child runs stops it first, and
    // the child dies with this process.
    bool kill_on_fatal_signal = false;
    // The child starts with SIGXFSZ ignored, so that a file-size limit
    // makes its write fail, which it reports, rather than end it unheard.
    bool child_ignores_sigxfsz = false;
    // Failing to start or to wait for the child ends the process.
    bool exit_on_failure = false;
};

// Runs program_file, looked up on PATH, with child_argv and our environment,
// and waits for it. Returns its exit status; 128 plus the signal number when
// a signal ended it, as shells do, but 0 for SIGPIPE with sigpipe_ok;
// CANNOT_RUN_STATUS when it could not be run at all. *termsig_out, when
// given, receives the signal that ended the child, else 0. The child starts
// with SIGPIPE at its default action. With kill_on_fatal_signal, a signal
// that comes while the child runs and whose action would end this process
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGXCPU, ...
// but not the signals of a fault here, such as SIGSEGV) stops the child: it
// gets SIGTERM, and SIGKILL when it is still there two seconds later. Once
// the child is reaped the signal takes its usual effect here, which ends the
// process unless it has a handler. When this process ends without a chance
// to stop the child (SIGKILL), the kernel kills the child with SIGKILL; a
// child whose parent is gone before it could ask for that does not start
// its program. Signals ignored on entry stay ignored,
// here and in the child; the child also starts with SIGHUP ignored, so that
// a closed terminal, which signals the whole process group, reaches it only
// as our SIGTERM. With exit_on_failure, failing to start or to wait for the
// child ends the process with a message naming child_label. One call at a
// time: the signal handling is process-wide.
int execute(const char *child_label, const char *program_file,
            const char *const *child_argv, const execute_options *options,
            int *termsig_out);

// execute in two steps, for a caller that works with the child's output
// while it runs. start_child starts the child as execute does and returns 0
// or an error number, which goes to finish_child either way, with the same
// options. finish_child waits for the child and undoes what start_child
// arranged; it returns what execute returns.
int start_child(const char *program_file, const char *const *child_argv,
                const execute_options *options);
int finish_child(const char *child_label, int start_error,
                 const execute_options *options, int *termsig_out);
// Between the two: the child's process ID, a descriptor that becomes
// readable once the child is to stop, and the request to stop it, which
// works as a fatal signal does except that the signal is not raised here
// afterwards.
pid_t child_process_id(void);
int child_stop_descriptor(void);
void stop_child(void);
