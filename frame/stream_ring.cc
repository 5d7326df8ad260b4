// SPDX-License-Identifier: GPL-3.0-or-later
// The stream driver on several threads, for a filter in parts: a reader
// thread reads and splits the input into a fixed ring of slots, workers
// step the parts, and the main thread writes them in order. Then the time
// is about that of the slowest stage, the reading and writing, and not
// their sum. The main thread alone writes, prints and ends the process, so
// a failed write still stops the output at once with one message; a read
// error, and memory exhausted, are reported after the blocks before them
// are written, as on one thread. A step that runs out of memory on the
// reader or a worker hands that to the main thread and waits for the end.
//
// Blocks are numbered in the order of the input; block n lies in slot
// n % slot_count. A slot's state says who owns it:
// - free: the reader, which reads into it and cuts its block off, then
//   publishes it as read, or as transformed when it stepped it itself;
// - read: the worker that takes it from the queue, which steps it; nobody
//   else touches it;
// - transformed: the main thread, which writes the block's output and
//   gives back the memory that an outsized block made the slot grow;
// - written: the reader again, which makes it free when it carries the
//   rest of a block into it.
// A state changes under the lock only, by its owner, and each change
// asserts the state before it.
//
// The reader splits the input where the filter's split allows, and
// carries the rest, with the context before it, to the next slot. Where
// no place to split comes in sight, as in a long line of a filter that
// splits at line ends, the reader steps the text itself, in order and
// from the state that the steps before it left, up to the next place; it
// publishes those blocks as transformed. It does the same at the start,
// from the state that the single-threaded steps left.

#include "frame/stream_driver.h"

#include "support/support.h"

#include <error.h>
#include <pthread.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// The most workers that step parts, and the slots of the ring beyond one
// per worker: the block being read, the one being written and one waiting
// between them.
enum { MAX_WORKERS = 4, SPARE_SLOTS = 3 };

enum slot_state {
    SLOT_FREE,
    SLOT_READ,
    SLOT_TRANSFORMED,
    SLOT_WRITTEN,
};

struct block_slot {
    slot_state state;
    // The number of the block that the slot holds or last held.
    size_t block;
    // The block at input.data + context, after the context bytes before it.
    scratch_buffer input;
    size_t context;
    size_t length;
    // Its output, with room set aside by the reader, so that workers need
    // no memory of their own.
    scratch_buffer output;
    filter_step step;
    // The step ran out of memory: the block has no output, and nothing
    // after it is written.
    bool exhausted;
};

// Everything here is guarded by lock, apart from the slots' contents,
// which belong to the owner that their state names.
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
    size_t taken;     // blocks taken from the queue by workers
    size_t written;
    // The reader's alone: the text it reads into, and whether it steps
    // that text itself, with stream.state.
    pending_text pending;
    bool reader_steps;
    // Each worker's state.
    void *worker_states[MAX_WORKERS];
    // The reader has stopped, and why.
    bool reader_done;
    reading_end reader_end;
    int read_errno;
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
    .pending = {},
    .reader_steps = true,
    .worker_states = {},
    .reader_done = false,
    .reader_end = INPUT_ENDED,
    .read_errno = 0,
};

// What the thread is to the ring, and on a worker the slot it steps.
enum thread_role {
    MAIN_THREAD,
    READER_THREAD,
    WORKER_THREAD,
};
static thread_local thread_role role = MAIN_THREAD;
static thread_local struct block_slot *stepped_slot;

static block_slot *slot_of(size_t block)
{
    return &ring.slots[block % ring.slot_count];
}

// A state change that the ownership above does not allow is a fault in
// this file.
static void change_state(block_slot *slot, slot_state from, slot_state to)
{
    if (slot->state != from) {
        error(0, 0, "stream ring: slot in state %d, not %d", slot->state, from);
        abort();
    }
    slot->state = to;
}

// The slot's block as text.
static pending_text block_of(block_slot *slot)
{
    return {.buffer = &slot->input,
            .context = slot->context,
            .length = slot->length,
            .fresh = 0};
}

static void restart_state(void *state)
{
    const stream_filter *filter = stream.filter;
    if (filter->state_size != 0)
        memcpy(state, filter->initial_state, filter->state_size);
}

// Publishes the first taken bytes of the reader's text as a block, stepped
// already when step is given, and carries the rest to the next slot, unless
// the input ends there. Returns false when memory is exhausted.
static bool publish(pending_text *pending, size_t taken,
                    const filter_step *step, bool ends)
{
    block_slot *slot = slot_of(ring.published);
    block_slot *next = slot_of(ring.published + 1);
    if (pending->buffer != &slot->input)
        abort(); // the reader's text is in the slot that it fills
    if (step == nullptr &&
        !try_reserve(&slot->output, stream.filter->capacity(taken)))
        return false;
    if (!ends) {
        pthread_mutex_lock(&ring.lock);
        while (next->state != SLOT_FREE && next->state != SLOT_WRITTEN)
            pthread_cond_wait(&ring.written_one, &ring.lock);
        if (next->state == SLOT_WRITTEN)
            change_state(next, SLOT_WRITTEN, SLOT_FREE);
        pthread_mutex_unlock(&ring.lock);
        size_t kept = FILTER_MAX_CONTEXT + pending->length - taken;
        if (!try_reserve(&next->input, kept + READ_SIZE))
            return false;
    }
    slot->context = pending->context;
    slot->length = taken;
    if (!ends)
        carry(pending, taken, &next->input);
    pthread_mutex_lock(&ring.lock);
    slot->block = ring.published;
    if (step != nullptr) {
        slot->step = *step;
        change_state(slot, SLOT_FREE, SLOT_TRANSFORMED);
        pthread_cond_signal(&ring.transformed_one);
    } else {
        change_state(slot, SLOT_FREE, SLOT_READ);
        pthread_cond_signal(&ring.published_one);
    }
    ring.published++;
    pthread_mutex_unlock(&ring.lock);
    return true;
}

// The reader's take: splits off a part for the workers, or steps the text
// itself where it may not be split.
static bool take_part(pending_text *pending, bool ends)
{
    const stream_filter *filter = stream.filter;
    filter_text text = text_of(pending, pending->length, false);
    size_t split = ends ? pending->length : filter->split(&text);
    if (!ring.reader_steps) {
        if (split != 0)
            return publish(pending, split, nullptr, ends);
        if (pending->length <= LONGEST_PART)
            return true;
        // The block began at a place to split, in the initial state.
        restart_state(stream.state);
        ring.reader_steps = true;
    }
    // Up to the place to split, where the text ends for the step, or as
    // far as the step takes without one.
    bool closes = split != 0;
    size_t length = closes ? split : pending->length;
    block_slot *slot = slot_of(ring.published);
    if (!try_reserve(&slot->output, filter->capacity(length)))
        return false;
    filter_step step =
        step_pending(stream.state, pending, length, closes, &slot->output);
    if (closes)
        ring.reader_steps = false;
    return step.taken == 0 ||
           publish(pending, step.taken, &step, ends && closes);
}

// A step that runs out of memory on the reader or a worker: the main
// thread writes the blocks before and reports it.
static void hand_over_exhaustion(void)
{
    if (role == MAIN_THREAD)
        return;
    pthread_mutex_lock(&ring.lock);
    if (role == WORKER_THREAD) {
        stepped_slot->exhausted = true;
        change_state(stepped_slot, SLOT_READ, SLOT_TRANSFORMED);
    } else {
        ring.reader_done = true;
        ring.reader_end = MEMORY_EXHAUSTED;
    }
    pthread_cond_signal(&ring.transformed_one);
    pthread_mutex_unlock(&ring.lock);
    // Until the main thread ends the process.
    for (;;)
        pause();
}

// The reader thread: reads and splits the input, from the text in the
// first slot on.
static void *read_parts(void *)
{
    role = READER_THREAD;
    int read_errno = 0;
    reading_end end = read_and_cut(&ring.pending, take_part, &read_errno);
    pthread_mutex_lock(&ring.lock);
    ring.reader_done = true;
    ring.reader_end = end;
    ring.read_errno = read_errno;
    pthread_cond_signal(&ring.transformed_one);
    pthread_mutex_unlock(&ring.lock);
    return nullptr;
}

// A worker thread: steps published parts, in turn with the others, each
// from the initial state.
static void *step_parts(void *state)
{
    role = WORKER_THREAD;
    pthread_mutex_lock(&ring.lock);
    for (;;) {
        while (ring.taken == ring.published)
            pthread_cond_wait(&ring.published_one, &ring.lock);
        size_t block = ring.taken++;
        block_slot *slot = slot_of(block);
        // A block that the reader stepped may even be written already.
        if (slot->block != block || slot->state != SLOT_READ)
            continue;
        pthread_mutex_unlock(&ring.lock);
        stepped_slot = slot;
        restart_state(state);
        pending_text part = block_of(slot);
        filter_step step =
            step_pending(state, &part, slot->length, true, &slot->output);
        pthread_mutex_lock(&ring.lock);
        slot->step = step;
        change_state(slot, SLOT_READ, SLOT_TRANSFORMED);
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

ring_start start_ring(pending_text *pending)
{
    size_t workers = worker_count();
    if (workers == 0)
        return RING_UNAVAILABLE;
    const stream_filter *filter = stream.filter;
    ring.slot_count = workers + SPARE_SLOTS;
    for (size_t i = 0; i < workers; i++)
        if (filter->state_size != 0 && ring.worker_states[i] == nullptr)
            ring.worker_states[i] = xmalloc(filter->state_size);
    ring.slots[0].input = *pending->buffer;
    ring.pending = *pending;
    ring.pending.buffer = &ring.slots[0].input;
    memory_exhausted_hook = hand_over_exhaustion;
    // Nobody waits for the threads: the process ends with them.
    pthread_attr_t detached;
    pthread_attr_init(&detached);
    pthread_attr_setdetachstate(&detached, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    size_t started = 0;
    while (started < workers &&
           pthread_create(&thread, &detached, step_parts,
                          ring.worker_states[started]) == 0)
        started++;
    bool reading = started != 0 &&
                   pthread_create(&thread, &detached, read_parts, nullptr) == 0;
    pthread_attr_destroy(&detached);
    if (!reading) {
        // The workers that started wait for blocks that never come.
        ring.slots[0].input = {};
        return RING_UNAVAILABLE;
    }
    *pending->buffer = {};
    return RING_STARTED;
}

void write_ring(void)
{
    pthread_mutex_lock(&ring.lock);
    for (;;) {
        block_slot *slot = slot_of(ring.written);
        while (!(ring.written < ring.published &&
                 slot->state == SLOT_TRANSFORMED) &&
               !(ring.reader_done && ring.written == ring.published))
            pthread_cond_wait(&ring.transformed_one, &ring.lock);
        if (ring.written == ring.published)
            break;
        if (slot->exhausted) {
            pthread_mutex_unlock(&ring.lock);
            stop(MEMORY_EXHAUSTED, 0);
        }
        pthread_mutex_unlock(&ring.lock);
        pending_text block = block_of(slot);
        step_bytes result = step_result(&slot->step, &block, &slot->output);
        write_output(result.data, result.length);
        trim(&slot->input, LONGEST_PART + READ_SIZE);
        trim(&slot->output, stream.filter->capacity(LONGEST_PART + READ_SIZE));
        pthread_mutex_lock(&ring.lock);
        change_state(slot, SLOT_TRANSFORMED, SLOT_WRITTEN);
        ring.written++;
        pthread_cond_signal(&ring.written_one);
    }
    reading_end end = ring.reader_end;
    int read_errno = ring.read_errno;
    pthread_mutex_unlock(&ring.lock);
    stop(end, read_errno);
}
