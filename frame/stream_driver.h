// SPDX-License-Identifier: GPL-3.0-or-later
// What the three parts of the stream driver share: the loop
// (stream_filter.cc), the conversion runs (stream_conversion.cc) and the
// worker ring (stream_ring.cc).
#pragma once

#include "frame/stream_filter.h"

#include <iconv.h>
#include <stddef.h>

// Bytes asked of each read. With threads, blocks of 256 KiB halve the
// handoffs of 128 KiB and take ASCII about 4% nearer cat's time, for about
// 2 MB more memory.
constexpr size_t READ_SIZE = 256 * 1024;
// With threads, a block without a place to split that grows past this is
// stepped by the reader; a slot that grew past it gives its memory back.
constexpr size_t LONGEST_PART = 2 * READ_SIZE;

// A buffer reused from block to block, grown when a block needs more: of
// the type that the driver lends to steps for their output.
typedef filter_output scratch_buffer;

// Makes room for at least size bytes; the contents need not survive.
// Returns false when memory is exhausted, with the buffer empty.
bool try_reserve(scratch_buffer *buffer, size_t size);
// Makes room for at least size bytes, keeping the contents; grows by half
// at least, so that a long line costs few copies. Returns false when
// memory is exhausted, with the buffer as it was.
bool try_grow(scratch_buffer *buffer, size_t size);
// The same, ending the process when memory is exhausted.
void reserve(scratch_buffer *buffer, size_t size);
void grow(scratch_buffer *buffer, size_t size);
// Gives back a buffer that one outsized block made larger than size.
void trim(scratch_buffer *buffer, size_t size);

// Text read and not yet taken: length bytes at buffer->data + context,
// after the last context bytes already taken. The last fresh of them came
// with the last read.
struct pending_text {
    scratch_buffer *buffer;
    size_t context;
    size_t length;
    size_t fresh;
};

// The text as a step sees it.
filter_text text_of(const pending_text *pending, size_t length, bool ends);
// Moves what follows the first taken bytes of pending, with the context
// that the filter keeps before it, to the start of to, which has room
// for it, and makes to the pending buffer.
void carry(pending_text *pending, size_t taken, scratch_buffer *to);

// Why reading stopped.
enum reading_end {
    INPUT_ENDED,
    READ_FAILED,
    MEMORY_EXHAUSTED,
};

// What a reader does with the text after each read, and once more with
// ends set at the end of the input when some is left: takes what it may
// and carries the rest. Returns false when memory is exhausted.
typedef bool take_function(pending_text *pending, bool ends);

// The one read-and-cut loop: hands pending to take, if it holds any text,
// then reads standard input into it and hands it to take after every read,
// until the input ends or a read or take fails; a failed read leaves its
// error number in *read_errno.
reading_end read_and_cut(pending_text *pending, take_function *take,
                         int *read_errno);

// The driver's state lives until the process ends, also through die(),
// where it stays reachable for leak checkers.
struct stream_driver {
    const stream_filter *filter;
    const char *charset;
    bool conversion_needed;
    // The locale's encoding carries a shift state from byte to byte, so a
    // run of lines converted at once could differ from the lines converted
    // one by one, each from the initial state.
    bool stateful;
    iconv_t to_utf8;
    iconv_t from_utf8;
    // The bytes read and not yet filtered on the main thread.
    scratch_buffer input;
    pending_text pending;
    // Bytes read so far.
    size_t bytes_read;
    // Until the threads have been tried.
    bool may_go_parallel;
    // The output of a step on the main thread.
    scratch_buffer output;
    // The state that the serial steps go on from.
    void *state;
};
extern stream_driver stream;

// One step of the filter on the first length bytes of pending, with the
// output in output; a step that breaks the filter's promises aborts.
filter_step step_pending(void *state, const pending_text *pending,
                         size_t length, bool ends, filter_output *output);
// The bytes of a step's output: at output, or the taken bytes of pending
// themselves.
struct step_bytes {
    const char *data;
    size_t length;
};
step_bytes step_result(const filter_step *step, const pending_text *pending,
                       const filter_output *output);

void write_output(const char *text, size_t length);
[[noreturn]] void invalid_input(int errnum);
[[noreturn]] void unconvertible_output(int errnum);
// Ends the process as reading ended, once everything before is written.
[[noreturn]] void stop(reading_end end, int read_errno);

// Reading in a locale that needs a conversion: takes the whole lines of
// pending, or a long line's first whole characters, through both
// conversions and writes what the steps give.
bool take_lines(pending_text *pending, bool ends);
// At the end of the input: ends the text that the steps of take_lines left
// and writes its output.
void finish_lines(void);
// When reading fails: the same, but a failure to convert it is not
// reported, and nothing of it is written then.
void leave_lines(void);

// With a filter in parts, hands the rest of the input, pending first, to
// a reader thread and workers, when the process may run on more than one
// CPU and the threads start. Returns RING_UNAVAILABLE with nothing
// changed, else RING_STARTED: then only write_ring may follow.
enum ring_start {
    RING_STARTED,
    RING_UNAVAILABLE,
};
ring_start start_ring(pending_text *pending);
// Writes the blocks of the ring in order until the reader stops, then ends
// the process as the single-threaded loop would.
[[noreturn]] void write_ring(void);
