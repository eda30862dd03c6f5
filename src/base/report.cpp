/* The progress report: the lines of the five report steps, composed in
 * msgbuf from catalogue texts and run_stats and written through one output
 * function. */
#include "base.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace torvak {

char msgbuf[msgbuf_size];
run_statistics run_stats;

static void write_stdout(const char *text) { std::fputs(text, stdout); }

static report_writer writer = write_stdout;

void set_report_writer(report_writer w) { writer = w != nullptr ? w : write_stdout; }

void report_write(const char *text) { writer(text); }

/* Appends printf-formatted values to the text already in msgbuf. */
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
static void
append(const char *format, ...)
{
    size_t used = std::strlen(msgbuf);
    va_list values;
    va_start(values, format);
    std::vsnprintf(msgbuf + used, sizeof msgbuf - used, format, values);
    va_end(values);
}

/* Appends catalogue text `number` to the text already in msgbuf. */
static void append_text(int32_t number)
{
    size_t used = std::strlen(msgbuf);
    message_text(msgbuf + used, number);
}

/* The line that announces a phase: its text, then " ...". */
static void phase_begins(int32_t text)
{
    message_text(msgbuf, text);
    std::strcat(msgbuf, " ...\n");
    report_write(msgbuf);
}

/* The line of a finished phase without its line end: its text, then the
 * duration in seconds. */
static void phase_done(int32_t text, double seconds)
{
    message_text(msgbuf, text);
    append(":%8.1f ", seconds);
    append_text(text_seconds);
    report_write(msgbuf);
}

void report_step(int32_t step)
{
    switch (step) {
    case report_sizes:
        report_write(message_text(msgbuf, text_problem));
        report_write("\n");
        message_text(msgbuf, text_order);
        append("%6ld\n", static_cast<long>(run_stats.n));
        report_write(msgbuf);
        message_text(msgbuf, text_half_bandwidth);
        append("%6ld\n\n", static_cast<long>(run_stats.hbw));
        report_write(msgbuf);
        break;
    case report_assembly_begins: phase_begins(text_assembly); break;
    case report_assembly_done:
        phase_done(text_assembly, run_stats.assembly_seconds);
        report_write("\n\n");
        break;
    case report_solution_begins: phase_begins(text_solution); break;
    case report_solution_done:
        phase_done(text_solution, run_stats.solve_seconds);
        report_write("\n");
        message_text(msgbuf, text_passes);
        append(":%6d ", static_cast<int>(run_stats.iterations));
        append_text(text_iterations);
        report_write(msgbuf);
        report_write("\n\n");
        break;
    default: break;
    }
}

} // namespace torvak
