/* Lowest services of torvak_s: the zero-filled allocation that every owner of
 * an array goes through, the diagnostic hook, the message buffer, the message
 * catalogue, the progress report with its run statistics, the interrupt
 * poll and the clock. */
#ifndef TORVAK_BASE_H
#define TORVAK_BASE_H

#include <cstddef>
#include <cstdint>

namespace torvak {

/* ---- zero-filled allocation (alloc.cpp) -------------------------------- */

/* Returns count·size zero bytes, or NULL when they cannot be obtained or the
 * size does not fit the address space (count < 0 included). A count of 0 is a
 * successful allocation: a valid pointer to be released with zero_free. */
void *zero_alloc(int64_t count, size_t size);
/* Releases a block of zero_alloc; NULL is ignored. */
void zero_free(void *p);
/* Test seam: the k-th call of zero_alloc from now on (k >= 1) returns NULL;
 * k = 0 switches the failure off. Only one failure is pending at a time. */
void alloc_fail_at(int k);
/* Number of blocks obtained from zero_alloc and not yet released. */
int64_t alloc_live_count(void);

/* ---- diagnostic hook (notify.cpp) -------------------------------------- */

/* Event codes of the hook and the catalogue numbers of the error events. */
enum notify_code {
    notify_assembly_start = 0, /* K cleared, before the first element */
    notify_start = 1,          /* factorisation or substitution begins */
    notify_pair_added = 10,    /* a: node at position i, b: node at position j */
    notify_factor_row = 50,    /* a: row counter of the band Cholesky */
    notify_forward_row = 60,   /* a: row counter of the forward substitution */
    notify_back_row = 70,      /* a: row counter of the back substitution */
    notify_error = 400,        /* a: one of the error_* numbers below */
    notify_end = 1000          /* assembly, factorisation or substitution ends */
};
enum error_number {
    error_no_km = 401,          /* K or M cannot be obtained */
    error_assembly = 402,       /* the assembly failed */
    error_solver = 403,         /* the eigen solver failed */
    error_element_buffers = 410 /* the element work buffers cannot be obtained */
};

/* Test seam: observers that see every notify call; NULL removes them. */
typedef void (*notify_event_observer)(int32_t code, int32_t a, int32_t b);
typedef void (*notify_text_observer)(const char *title, const char *text);
void set_notify_observers(notify_event_observer on_event, notify_text_observer on_text);

/* The event observer, NULL unless a test set one (set_notify_observers). */
extern notify_event_observer notify_event_hook;

/* Event form: code and two integers. Has no effect in this system. Inline,
 * so that the per-row calls of the substitution cost a test of the hook and
 * nothing more. */
inline void notify(int32_t code, int32_t a, int32_t b = 0)
{
    if (notify_event_hook != nullptr)
        notify_event_hook(code, a, b);
}
/* Text form: title and text. Has no effect in this system. */
void notify(const char *title, const char *text);

/* ---- message buffer, catalogue and report (report.cpp, message_text.cpp) */

enum { msgbuf_size = 320 };
/* Module-wide text buffer of the report and of the element diagnostics. */
extern char msgbuf[msgbuf_size];

/* Values that the driver sets and the report prints; they survive a call. */
struct run_statistics {
    int32_t n;               /* system order before supports are removed */
    int32_t hbw;             /* half bandwidth */
    double phase_start;      /* clock reading at the start of a timed phase */
    double assembly_seconds; /* duration of the assembly */
    double solve_seconds;    /* duration of the eigen solution */
    int32_t iterations;      /* passes; negative when stopped by the limit */
};
extern run_statistics run_stats;

/* Catalogue numbers of the texts. The error texts carry the error_* numbers
 * above; an error event names text_sorry first (it equals notify_error). */
enum text_number {
    text_sorry = 400,          /* "Sorry!" */
    text_order = 421,          /* label of the order n */
    text_half_bandwidth = 422, /* label of the half bandwidth hbw */
    text_seconds = 424,        /* unit after a duration */
    text_problem = 430,        /* heading of the report */
    text_assembly = 431,       /* the assembly of K and M */
    text_solution = 432,       /* the eigen solution */
    text_passes = 433,         /* label of the pass count */
    text_iterations = 434      /* unit after the pass count */
};
/* Copies catalogue text `number` with its terminating zero into buffer (at
 * least 58 characters) and returns buffer; an unknown number leaves it. */
char *message_text(char *buffer, int32_t number);
/* The report steps, in the order the driver calls them. */
enum report_step_number {
    report_sizes = 12,           /* order n and half bandwidth */
    report_assembly_begins = 22, /* before the assembly */
    report_assembly_done = 32,   /* the assembly's duration */
    report_solution_begins = 42, /* before the eigen solution */
    report_solution_done = 52    /* the solution's duration and pass count */
};
/* Prints the lines of one report step; other numbers print nothing. */
void report_step(int32_t step);

/* The one output function of the report: standard output unless replaced
 * (the MEX build routes it to mexPrintf). NULL restores standard output. */
typedef void (*report_writer)(const char *text);
void set_report_writer(report_writer writer);
void report_write(const char *text);

/* ---- interrupt poll (interrupt.cpp) ------------------------------------ */

/* Asks the host whether the user wants the call to stop (1) or not (0). It
 * runs on the calling thread only, never on a worker of a thread team. */
typedef int32_t (*interrupt_poll)(void);
/* Installs the host's poll; NULL: no poll, the call is never interrupted. */
void set_interrupt_poll(interrupt_poll poll);
/* 1 once the poll has answered yes during this call (it is then asked no
 * more), else the poll's answer now. Long loops call it every
 * interrupt_work units of work (about a hundredth of a second) and stop
 * when it returns 1. */
int32_t interrupt_requested(void);
/* 1 when interrupt_requested has answered yes since the last reset. */
int32_t interrupt_latched(void);
/* Forgets an earlier answer: called at the start of every call. */
void interrupt_reset(void);
constexpr int64_t interrupt_work = int64_t(1) << 24;
/* The one meter of the long loops: adds units of work to *work and, once
 * interrupt_work of them have gathered, starts the count again and asks
 * interrupt_requested. Returns 1 when the loop must stop. */
int32_t interrupt_after(int64_t *work, int64_t units);
/* Test seam: the units interrupt_after has been given since the poll said
 * yes (0 from interrupt_reset on). A call that ends as soon as it is told
 * to meters none. */
int64_t interrupt_work_after_yes(void);
/* How many items of item_work units each fit in units of work, at least
 * one. The long kernels cut their loops this way into chunks of chunk_work
 * units between two meterings (and a chunk into parts for a thread team):
 * by the work alone, never by the team, so that the cut is the same for
 * every thread count. */
int64_t items_in_work(int64_t item_work, int64_t units);
/* The work of a chunk of the long kernels: interrupt_work unless a test
 * lowered it. */
int64_t chunk_work(void);
/* Test seam: chunks of `units` of work (units >= 1) from now on, so that
 * small problems have many; 0 restores interrupt_work. No result depends on
 * the chunks, only how often the meter is advanced. */
void set_chunk_work(int64_t units);

/* ---- clocks (clock_seconds.cpp, wall_seconds.cpp) --------------------- */

/* Processor clock reading in seconds (all threads of the process). */
double clock_seconds(void);
/* Monotonic wall-clock reading in seconds. */
double wall_seconds(void);

} // namespace torvak

#endif
