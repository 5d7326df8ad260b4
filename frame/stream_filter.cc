// SPDX-License-Identifier: GPL-3.0-or-later
// The stream driver of translitor and lat2cyr.
//
// The driver has two pieces that know the transformation: the per-block
// transform and the rule for where a block may end, both in the program's
// stream_filter. The rest reads, converts and writes.
//
// In a UTF-8 locale input is read in large blocks; each block is cut after
// the last place where the transformation cannot see across, which gives
// the same bytes as filtering each line whole, and the rest is carried
// over to the next block. So memory does not grow with the length of a
// line. Each block is written with one write, straight from the input when
// nothing in it changes, and a failed write ends the filter at once.
//
// A filter whose blocks are independent of each other may have them
// transformed on several threads. Once the input proves longer than one
// read, and the process may run on more than one CPU, a reader thread reads
// and cuts blocks into a fixed ring of slots, workers transform them, and
// the main thread writes them in order. Then the time is about that of the
// slowest stage, the reading and writing, and not their sum. The main
// thread alone writes, prints and ends the process, so a failed write still
// stops the output at once with one message, and a read error is reported
// after the blocks before it are written, as on one thread.
//
// Where the locale needs a conversion, whole lines are converted, so that a
// line that cannot be converted leaves nothing of itself on the output: a
// run of complete lines goes to UTF-8 and back piece by piece, its output
// is collected, and written when the run is done. Where a conversion fails,
// the run is redone one line at a time, so that the lines before the bad
// one are written and the error names the bad line's own failure.

#include "frame/stream_filter.h"

#include "support/support.h"

#include <errno.h>
#include <error.h>
#include <iconv.h>
#include <pthread.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// Bytes asked of each read. With threads, blocks of 256 KiB halve the
// handoffs of 128 KiB and take ASCII about 4% nearer cat's time, for about
// 2 MB more memory.
enum { READ_SIZE = 256 * 1024 };
// The UTF-8 text taken at a time from a run of lines that needs conversion.
enum { PIECE_SIZE = 64 * 1024 };
// The threaded path: the most workers that transform blocks, and the slots
// of the ring beyond one per worker: the block being read, the one being
// written and one waiting between them.
enum { MAX_WORKERS = 4, SPARE_SLOTS = 3 };

// A buffer reused from block to block, grown when a block needs more.
struct scratch_buffer {
    char *data;
    size_t capacity;
};

// The driver's state lives until the process ends, also through die(),
// where it stays reachable for leak checkers.
static struct {
    const stream_filter *filter;
    const char *charset;
    bool conversion_needed;
    // The locale's encoding carries a shift state from byte to byte, so a
    // run of lines converted at once could differ from the lines converted
    // one by one, each from the initial state.
    bool stateful;
    iconv_t to_utf8;
    iconv_t from_utf8;
    // The bytes read and not yet filtered: the carried-over rest, then the
    // fresh bytes of the current read.
    scratch_buffer input;
    // With conversion: UTF-8 text not yet transformed, and the converted
    // output of the run of lines.
    scratch_buffer utf8;
    scratch_buffer output;
    // The result of a transform into the driver's buffer.
    scratch_buffer transformed;
    // A copy of the transform's state at the start of a run of lines.
    void *saved_state;
} stream;

// Makes room for at least size bytes; the contents need not survive.
// Returns false when memory is exhausted, with the buffer empty.
static bool try_reserve(scratch_buffer *buffer, size_t size)
{
    if (buffer->capacity >= size)
        return true;
    free(buffer->data);
    buffer->data = (char *)malloc(size);
    buffer->capacity = buffer->data != nullptr ? size : 0;
    return buffer->data != nullptr;
}

// Makes room for at least size bytes, keeping the contents; grows by half
// at least, so that a long line costs few copies. Returns false when
// memory is exhausted, with the buffer as it was.
static bool try_grow(scratch_buffer *buffer, size_t size)
{
    if (buffer->capacity >= size)
        return true;
    size_t wanted = buffer->capacity + buffer->capacity / 2;
    if (wanted < size)
        wanted = size;
    char *data = (char *)realloc(buffer->data, wanted);
    if (data == nullptr)
        return false;
    buffer->data = data;
    buffer->capacity = wanted;
    return true;
}

static void reserve(scratch_buffer *buffer, size_t size)
{
    if (!try_reserve(buffer, size))
        xalloc_die();
}

static void grow(scratch_buffer *buffer, size_t size)
{
    if (!try_grow(buffer, size))
        xalloc_die();
}

// The filter's transform of a block; a filter that transforms into the
// driver's buffers gets output.
static const char *transform(const char *block, size_t length,
                             scratch_buffer *output, size_t *result_length)
{
    const stream_filter *filter = stream.filter;
    if (filter->transform_into == nullptr)
        return filter->transform(block, length, result_length);
    reserve(output, filter->capacity(length));
    return filter->transform_into(block, length, output->data, result_length);
}

static void write_output(const char *text, size_t length)
{
    if (full_write(STDOUT_FILENO, text, length) != length) {
        int saved_errno = errno;
        die(saved_errno, "%s", _("write error"));
    }
}

static bool is_ascii_charset(const char *charset)
{
    return c_strcasecmp(charset, "ANSI_X3.4-1968") == 0 ||
           c_strcasecmp(charset, "ASCII") == 0 ||
           c_strcasecmp(charset, "US-ASCII") == 0;
}

[[noreturn]] static void invalid_input(int errnum)
{
    const char *format = _("input is not valid in \"%s\" encoding");
    if (!is_ascii_charset(stream.charset))
        die(errnum, format, stream.charset);
    error(0, errnum, format, stream.charset);
    // The usual trap: UTF-8 text read in the C locale.
    die(0, "%s",
        _("the locale's encoding is ASCII; for UTF-8 text, run it with "
          "LC_ALL=C.UTF-8"));
}

[[noreturn]] static void unconvertible_output(int errnum)
{
    die(errnum,
        _("error while converting from \"%s\" encoding to \"%s\" encoding"),
        "UTF-8", stream.charset);
}

enum conversion_result {
    CONVERTED,
    INPUT_INVALID,
    OUTPUT_UNCONVERTIBLE,
};

// Converts UTF-8 text back into the locale's encoding at the end of
// stream.output, whose first *length bytes are taken; a null text returns
// the descriptor to its initial state. Returns false with errno set when
// the text cannot be converted.
static bool append_converted(const char *text, size_t text_length,
                             size_t *length)
{
    char *in = (char *)text;
    size_t in_left = text_length;
    for (;;) {
        grow(&stream.output, *length + text_length + 16);
        char *next = stream.output.data + *length;
        size_t room = stream.output.capacity - *length;
        size_t r =
            text != nullptr
                ? iconv(stream.from_utf8, &in, &in_left, &next, &room)
                : iconv(stream.from_utf8, nullptr, nullptr, &next, &room);
        *length = (size_t)(next - stream.output.data);
        if (r != (size_t)-1)
            return true;
        if (errno != E2BIG)
            return false;
        // Full: room for as much again.
        grow(&stream.output, 2 * stream.output.capacity);
    }
}

// Filters whole lines through both conversions into stream.output, in
// pieces of UTF-8 text cut where the transliteration allows. Returns
// CONVERTED with the output's length in *length, or what failed, with errno
// set by the conversion.
static conversion_result convert_lines(const char *lines, size_t length,
                                       size_t *output_length)
{
    iconv(stream.to_utf8, nullptr, nullptr, nullptr, nullptr);
    iconv(stream.from_utf8, nullptr, nullptr, nullptr, nullptr);
    char *in = (char *)lines;
    size_t in_left = length;
    size_t carried = 0; // UTF-8 bytes after the last cut
    *output_length = 0;
    reserve(&stream.utf8, PIECE_SIZE);
    for (;;) {
        char *next = stream.utf8.data + carried;
        size_t room = stream.utf8.capacity - carried;
        if (iconv(stream.to_utf8, &in, &in_left, &next, &room) == (size_t)-1 &&
            errno != E2BIG)
            // EINVAL, a sequence cut off by the end of the lines, is no
            // more valid than EILSEQ here.
            return INPUT_INVALID;
        bool finished = in_left == 0;
        size_t utf8_length = (size_t)(next - stream.utf8.data);
        size_t cut = finished ? utf8_length
                              : stream.filter->cut(stream.utf8.data,
                                                   utf8_length, carried);
        if (cut != 0) {
            size_t replaced_length;
            const char *replaced = transform(
                stream.utf8.data, cut, &stream.transformed, &replaced_length);
            if (!append_converted(replaced, replaced_length, output_length))
                return OUTPUT_UNCONVERTIBLE;
        }
        carried = utf8_length - cut;
        if (finished)
            break;
        memmove(stream.utf8.data, stream.utf8.data + cut, carried);
        // A long run without a place to cut: room for as much again.
        if (stream.utf8.capacity - carried < PIECE_SIZE / 2)
            grow(&stream.utf8, 2 * stream.utf8.capacity);
    }
    // Stateful encodings may need to return to their initial shift state.
    if (!append_converted(nullptr, 0, output_length))
        return OUTPUT_UNCONVERTIBLE;
    return CONVERTED;
}

// One line through both conversions; a failure ends the process.
static void convert_line(const char *line, size_t length)
{
    size_t output_length;
    switch (convert_lines(line, length, &output_length)) {
    case CONVERTED:
        write_output(stream.output.data, output_length);
        return;
    case INPUT_INVALID:
        invalid_input(errno);
    case OUTPUT_UNCONVERTIBLE:
        unconvertible_output(errno);
    }
}

// Filters a run of whole lines that need conversion; only the last may lack
// its "\n".
static void convert_run(const char *run, size_t length)
{
    const stream_filter *filter = stream.filter;
    if (!stream.stateful) {
        if (filter->state_size != 0)
            memcpy(stream.saved_state, filter->state, filter->state_size);
        size_t output_length;
        if (convert_lines(run, length, &output_length) == CONVERTED) {
            write_output(stream.output.data, output_length);
            return;
        }
        // Something in the run cannot be converted: find the line, from
        // the transform's state at the start of the run.
        if (filter->state_size != 0)
            memcpy(filter->state, stream.saved_state, filter->state_size);
    }
    const char *end = run + length;
    while (run < end) {
        const char *newline =
            (const char *)memchr(run, '\n', (size_t)(end - run));
        const char *line_end = newline != nullptr ? newline + 1 : end;
        convert_line(run, (size_t)(line_end - run));
        run = line_end;
    }
}

// Filters the first length bytes of stream.input, which may be cut there.
static void filter_block(size_t length)
{
    if (stream.conversion_needed) {
        convert_run(stream.input.data, length);
        return;
    }
    size_t result_length;
    const char *result = transform(stream.input.data, length,
                                   &stream.transformed, &result_length);
    write_output(result, result_length);
}

// The end of the bytes that may be filtered now, when the fresh bytes read
// after pending others end there: 0 when none may.
static size_t block_end(size_t pending, size_t fresh)
{
    if (!stream.conversion_needed)
        // The bytes carried over hold no place to cut, or they would have
        // gone.
        return stream.filter->cut(stream.input.data, pending + fresh, pending);
    const char *start = stream.input.data + pending;
    const char *last_newline = (const char *)memrchr(start, '\n', fresh);
    return last_newline != nullptr
               ? (size_t)(last_newline + 1 - stream.input.data)
               : 0;
}

[[noreturn]] static void read_failed(int errnum)
{
    die(errnum, _("error while reading \"%s\""), _("standard input"));
}

// The end of the input, once everything before it is written.
[[noreturn]] static void finish(void)
{
    if (stream.conversion_needed) {
        iconv_close(stream.from_utf8);
        iconv_close(stream.to_utf8);
    }
    free(stream.input.data);
    stream.input = {};
    exit(0);
}

// A block of the threaded path. The reader owns a slot from the time the
// block before it in the ring is written until it publishes the block; a
// worker while it transforms it; the main thread until it has written it.
struct block_slot {
    // The block, and while it is being read the rest carried over.
    scratch_buffer input;
    // Room for its transform, set aside by the reader.
    scratch_buffer output;
    size_t length;
    const char *result;
    size_t result_length;
    bool transformed;
};

// Blocks are numbered in the order of the input; block n lies in slot
// n % slot_count. Everything here is guarded by lock.
static struct {
    pthread_mutex_t lock;
    // A block published, for the workers.
    pthread_cond_t published_one;
    // A block transformed, or the reader done, for the main thread.
    pthread_cond_t transformed_one;
    // A block written, so a slot free, for the reader.
    pthread_cond_t written_one;
    block_slot slots[MAX_WORKERS + SPARE_SLOTS];
    size_t slot_count;
    size_t published; // blocks handed over by the reader
    size_t taken;     // blocks taken by workers
    size_t written;
    // The reader has stopped: at the end of the input, after a read error
    // (read_errno), or out of memory.
    bool reader_done;
    int read_errno;
    bool out_of_memory;
} ring = {
    .lock = PTHREAD_MUTEX_INITIALIZER,
    .published_one = PTHREAD_COND_INITIALIZER,
    .transformed_one = PTHREAD_COND_INITIALIZER,
    .written_one = PTHREAD_COND_INITIALIZER,
    .slots = {},
    .slot_count = 0,
    .published = 0,
    .taken = 0,
    .written = 0,
    .reader_done = false,
    .read_errno = 0,
    .out_of_memory = false,
};

static block_slot *slot_of(size_t block)
{
    return &ring.slots[block % ring.slot_count];
}

// The reader's last word; what it had not published is dropped, as the
// unfinished rest is on one thread.
static void stop_reading(int read_errno, bool out_of_memory)
{
    pthread_mutex_lock(&ring.lock);
    ring.reader_done = true;
    ring.read_errno = read_errno;
    ring.out_of_memory = out_of_memory;
    pthread_cond_signal(&ring.transformed_one);
    pthread_mutex_unlock(&ring.lock);
}

// Hands the reader's current block to the workers, with room set aside
// for its transform, so that the workers need no memory of their own.
static bool publish(block_slot *slot)
{
    if (!try_reserve(&slot->output, stream.filter->capacity(slot->length)))
        return false;
    pthread_mutex_lock(&ring.lock);
    slot->transformed = false;
    ring.published++;
    pthread_cond_signal(&ring.published_one);
    pthread_mutex_unlock(&ring.lock);
    return true;
}

// The reader thread: reads standard input and cuts it into blocks, as the
// single-threaded loop does, starting from the block in the first slot.
static void *read_blocks(void *)
{
    const stream_filter *filter = stream.filter;
    block_slot *current = slot_of(0);
    for (;;) {
        if (!try_grow(&current->input, current->length + READ_SIZE))
            break;
        ssize_t got = read(STDIN_FILENO, current->input.data + current->length,
                           current->input.capacity - current->length);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            stop_reading(errno, false);
            return nullptr;
        }
        if (got == 0) {
            if (current->length != 0 && !publish(current))
                break;
            stop_reading(0, false);
            return nullptr;
        }
        size_t cut =
            filter->cut(current->input.data, current->length + (size_t)got,
                        current->length);
        current->length += (size_t)got;
        if (cut == 0)
            continue;
        // The rest goes to the next slot, once that slot's block is written.
        pthread_mutex_lock(&ring.lock);
        while (ring.published + 1 - ring.written >= ring.slot_count)
            pthread_cond_wait(&ring.written_one, &ring.lock);
        block_slot *next = slot_of(ring.published + 1);
        pthread_mutex_unlock(&ring.lock);
        size_t rest = current->length - cut;
        if (!try_reserve(&next->input, rest + READ_SIZE))
            break;
        memcpy(next->input.data, current->input.data + cut, rest);
        next->length = rest;
        current->length = cut;
        if (!publish(current))
            break;
        current = next;
    }
    stop_reading(0, true);
    return nullptr;
}

// A worker thread: transforms published blocks, in turn with the others.
static void *transform_blocks(void *)
{
    const stream_filter *filter = stream.filter;
    pthread_mutex_lock(&ring.lock);
    for (;;) {
        while (ring.taken == ring.published)
            pthread_cond_wait(&ring.published_one, &ring.lock);
        block_slot *slot = slot_of(ring.taken++);
        pthread_mutex_unlock(&ring.lock);
        const char *result =
            filter->transform_into(slot->input.data, slot->length,
                                   slot->output.data, &slot->result_length);
        pthread_mutex_lock(&ring.lock);
        slot->result = result;
        slot->transformed = true;
        pthread_cond_signal(&ring.transformed_one);
    }
}

// How many workers to start: one per CPU that the process may run on, up
// to MAX_WORKERS, and none on one CPU, where threads only add their cost.
static size_t worker_count(void)
{
    cpu_set_t cpus;
    if (sched_getaffinity(0, sizeof cpus, &cpus) != 0)
        return 0;
    size_t count = (size_t)CPU_COUNT(&cpus);
    if (count <= 1)
        return 0;
    return count < MAX_WORKERS ? count : (size_t)MAX_WORKERS;
}

// Filters the rest of the input on several threads, the pending bytes at
// stream.input first; ends the process. Returns only when no thread could
// be started, with stream.input as it was.
static void filter_in_parallel(size_t pending)
{
    size_t workers = worker_count();
    if (workers == 0)
        return;
    ring.slot_count = workers + SPARE_SLOTS;
    ring.slots[0].input = stream.input;
    ring.slots[0].length = pending;
    // Nobody waits for the threads: the process ends with them.
    pthread_attr_t detached;
    pthread_attr_init(&detached);
    pthread_attr_setdetachstate(&detached, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    size_t started = 0;
    while (started < workers &&
           pthread_create(&thread, &detached, transform_blocks, nullptr) == 0)
        started++;
    bool reading = started != 0 && pthread_create(&thread, &detached,
                                                  read_blocks, nullptr) == 0;
    pthread_attr_destroy(&detached);
    if (!reading) {
        // The workers that started wait for blocks that never come.
        ring.slots[0] = {};
        return;
    }
    stream.input = {};

    pthread_mutex_lock(&ring.lock);
    for (;;) {
        block_slot *slot = slot_of(ring.written);
        while (!(ring.written < ring.published && slot->transformed) &&
               !(ring.reader_done && ring.written == ring.published) &&
               !ring.out_of_memory)
            pthread_cond_wait(&ring.transformed_one, &ring.lock);
        if (ring.out_of_memory) {
            pthread_mutex_unlock(&ring.lock);
            xalloc_die();
        }
        if (ring.written == ring.published)
            break;
        pthread_mutex_unlock(&ring.lock);
        write_output(slot->result, slot->result_length);
        pthread_mutex_lock(&ring.lock);
        ring.written++;
        pthread_cond_signal(&ring.written_one);
    }
    int read_errno = ring.read_errno;
    pthread_mutex_unlock(&ring.lock);
    if (read_errno != 0)
        read_failed(read_errno);
    finish();
}

[[noreturn]] static void unsupported_conversion(const char *from,
                                                const char *to)
{
    die(0,
        _("Cannot convert from \"%s\" to \"%s\". %s relies on iconv(), "
          "and iconv() does not support this conversion."),
        from, to, last_component(program_name));
}

void filter_stream(const stream_filter *filter)
{
    stream.filter = filter;
    if (filter->state_size != 0)
        stream.saved_state = xmalloc(filter->state_size);
    stream.charset = locale_charset();
    stream.conversion_needed = c_strcasecmp(stream.charset, "UTF-8") != 0;
    if (stream.conversion_needed) {
        stream.to_utf8 = iconv_open("UTF-8", stream.charset);
        stream.from_utf8 = iconv_open(stream.charset, "UTF-8");
        if (stream.to_utf8 == (iconv_t)-1)
            unsupported_conversion(stream.charset, "UTF-8");
        if (stream.from_utf8 == (iconv_t)-1)
            unsupported_conversion("UTF-8", stream.charset);
        // mblen of a null text tells whether the locale's multibyte
        // encoding depends on a shift state.
        stream.stateful = mblen(nullptr, 0) != 0;
    }

    // Several threads only for a filter with independent blocks, in a
    // locale without conversion, and an input longer than one read: small
    // inputs, the usual case in scripts, start no thread.
    bool may_go_parallel =
        !stream.conversion_needed && filter->transform_into != nullptr;
    size_t bytes_read = 0;
    size_t pending = 0; // bytes carried over at stream.input
    for (;;) {
        if (may_go_parallel && bytes_read > READ_SIZE) {
            filter_in_parallel(pending);
            may_go_parallel = false;
        }
        grow(&stream.input, pending + READ_SIZE);
        ssize_t got = read(STDIN_FILENO, stream.input.data + pending,
                           stream.input.capacity - pending);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            read_failed(errno);
        }
        if (got == 0)
            break;
        bytes_read += (size_t)got;
        size_t end = block_end(pending, (size_t)got);
        pending += (size_t)got;
        if (end == 0)
            continue;
        filter_block(end);
        pending -= end;
        memmove(stream.input.data, stream.input.data + end, pending);
    }
    if (pending != 0)
        filter_block(pending);
    finish();
}
