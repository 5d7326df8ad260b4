// SPDX-License-Identifier: GPL-3.0-or-later
// The stream driver on named files, each converted in place: the filter
// runs as usual in a child process whose standard input is the file and
// whose standard output a new file beside it, which replaces the file
// only when the whole conversion succeeded. So a file is either converted
// whole or left as it was, and the driver itself knows nothing of files.
//
// A symbolic link is followed, and the file it leads to is replaced; the
// link stays. The new file gets the old one's mode, and its owner and group
// where the process may give them. A file named twice, or through a link
// as well as by its own name, is converted once.

#include "frame/stream_filter.h"

#include "support/support.h"

#include <errno.h>
#include <error.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The file that a child converts, as the user named it, for the prefix of
// its messages.
static const char *file_in_child;

static void print_program_and_file(void)
{
    fprintf(stderr, "%s: %s: ", program_name, file_in_child);
}

// A message that names the file, with the system's text for errnum when
// it is not 0; format is translated here.
static void file_error(const char *file_name, int errnum, const char *format)
{
    error(0, errnum, _(format), file_name);
}

// The names of the file being converted, reachable for leak checkers
// while the child that converts it ends its process.
static struct {
    char *target;
    char *temporary;
} current;

// The files converted so far, by device and inode.
struct converted_file {
    dev_t device;
    ino_t inode;
};

static struct {
    converted_file *items;
    size_t count;
} converted;

static bool already_converted(const struct stat *status)
{
    for (size_t i = 0; i < converted.count; i++)
        if (converted.items[i].device == status->st_dev &&
            converted.items[i].inode == status->st_ino)
            return true;
    return false;
}

static void remember_converted(const struct stat *status)
{
    converted.items = (converted_file *)xrealloc(
        converted.items, (converted.count + 1) * sizeof *converted.items);
    converted.items[converted.count++] = {.device = status->st_dev,
                                          .inode = status->st_ino};
}

// The temporary file's name: a hidden name beside target, in a block of
// the caller's to free.
static char *temporary_name(const char *target)
{
    const char *slash = strrchr(target, '/');
    size_t directory_length = slash != nullptr ? (size_t)(slash - target) : 0;
    const char *base = last_component(program_name);
    size_t size = directory_length + strlen(base) + sizeof "/..XXXXXX";
    char *name = (char *)xmalloc(size);
    snprintf(name, size, "%.*s/.%s.XXXXXX", (int)directory_length, target,
             base);
    return name;
}

// Runs the filter with input as standard input and output as standard
// output in a child process, and waits for it. Returns true when it
// converted the whole input; a failing child has said why.
static bool run_filter(const stream_filter *filter, const char *file_name,
                       int input, int output)
{
    fflush(nullptr);
    pid_t child = fork();
    if (child < 0) {
        file_error(file_name, errno, N_("%s: cannot start the conversion"));
        return false;
    }
    if (child == 0) {
        if (dup2(input, STDIN_FILENO) < 0 || dup2(output, STDOUT_FILENO) < 0)
            _exit(1);
        close(input);
        close(output);
        file_in_child = file_name;
        error_print_progname = print_program_and_file;
        filter_stream(filter);
    }
    int status;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) {
            file_error(file_name, errno, N_("%s: cannot start the conversion"));
            return false;
        }
    if (WIFEXITED(status))
        return WEXITSTATUS(status) == 0;
    error(0, 0, _("%s: the conversion was ended by signal %d"), file_name,
          WTERMSIG(status));
    return false;
}

// Gives the new file the old one's owner, group and mode, as far as the
// process may: without the right to give it the owner, the group alone,
// then neither, as cp -p does; the set-user-ID and set-group-ID bits only
// with the owner and group they were set for.
static bool copy_attributes(int output, const struct stat *status)
{
    mode_t mode = status->st_mode & 07777;
    if (fchown(output, status->st_uid, status->st_gid) != 0) {
        if (errno != EPERM)
            return false;
        mode &= ~(mode_t)S_ISUID;
        if (fchown(output, (uid_t)-1, status->st_gid) != 0) {
            if (errno != EPERM)
                return false;
            mode &= ~(mode_t)S_ISGID;
        }
    }
    return fchmod(output, mode) == 0;
}

// Converts the open file into output and makes the data last. Returns
// true with the new file's identity in *replacement, or false when it
// failed, with a message. Closes output either way.
static bool write_new_file(const stream_filter *filter, const char *file_name,
                           int input, const struct stat *status, int output,
                           struct stat *replacement)
{
    bool written = false;
    if (!copy_attributes(output, status))
        file_error(file_name, errno, N_("%s: cannot keep its mode and owner"));
    else if (fcntl(input, F_SETFL, 0) != 0)
        file_error(file_name, errno, N_("%s: cannot open"));
    else
        written = run_filter(filter, file_name, input, output);
    if (!written) {
        close(output);
        return false;
    }
    // A full disk or a failing device may show itself only when the data
    // are made to last, or at the close.
    if (fstat(output, replacement) != 0 || fsync(output) != 0) {
        int errnum = errno;
        close(output);
        file_error(file_name, errnum,
                   N_("%s: cannot write the converted text"));
        return false;
    }
    if (close(output) != 0) {
        file_error(file_name, errno, N_("%s: cannot write the converted text"));
        return false;
    }
    return true;
}

// Converts the open regular file into a new file beside target, which
// then takes its name. Returns false when it failed, with a message, and
// the file as it was.
static bool replace_by_conversion(const stream_filter *filter,
                                  const char *file_name, const char *target,
                                  int input, const struct stat *status)
{
    current.temporary = temporary_name(target);
    int output = mkostemp(current.temporary, O_CLOEXEC);
    if (output < 0) {
        file_error(file_name, errno,
                   N_("%s: cannot create a temporary file beside it"));
        free(current.temporary);
        current.temporary = nullptr;
        return false;
    }
    struct stat replacement;
    bool replaced =
        write_new_file(filter, file_name, input, status, output, &replacement);
    if (replaced && rename(current.temporary, target) != 0) {
        file_error(file_name, errno, N_("%s: cannot replace it"));
        replaced = false;
    }
    if (replaced)
        // The new file is the one that another name of it finds.
        remember_converted(&replacement);
    else
        unlink(current.temporary);
    free(current.temporary);
    current.temporary = nullptr;
    return replaced;
}

// Converts one file in place. Returns false when it failed, with a message
// that names it.
static bool convert_file(const stream_filter *filter, const char *file_name)
{
    // The file itself, also through a chain of links.
    current.target = realpath(file_name, nullptr);
    if (current.target == nullptr) {
        file_error(file_name, errno, N_("%s: cannot open"));
        return false;
    }
    // Not blocking, so that a FIFO without a writer does not stop us here.
    int input =
        open(current.target, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat status;
    bool done = false;
    if (input < 0 || fstat(input, &status) != 0)
        file_error(file_name, errno, N_("%s: cannot open"));
    else if (!S_ISREG(status.st_mode))
        file_error(file_name, 0, N_("%s: not a regular file"));
    else
        done = already_converted(&status) ||
               replace_by_conversion(filter, file_name, current.target, input,
                                     &status);
    if (input >= 0)
        close(input);
    free(current.target);
    current.target = nullptr;
    return done;
}

void filter_files_in_place(const stream_filter *filter,
                           const char *const *file_names, size_t count)
{
    bool failed = false;
    for (size_t i = 0; i < count; i++)
        if (!convert_file(filter, file_names[i]))
            failed = true;
    exit(failed ? 1 : 0);
}
