/* The progress report: the lines of the five report steps, composed in
 * msgbuf from catalogue texts and run_stats and written through one output
 * function. */
#include "base.h"

#include <cstdio>
#include <cstring>

char msgbuf[msgbuf_size];
run_statistics run_stats;

static void write_stdout(const char *text) { std::fputs(text, stdout); }

static report_writer writer = write_stdout;

void set_report_writer(report_writer w) { writer = w != nullptr ? w : write_stdout; }

void report_write(const char *text) { writer(text); }

/* Appends a formatted value to the text already in msgbuf. */
static void append_long(const char *format, long value)
{
    size_t used = std::strlen(msgbuf);
    std::snprintf(msgbuf + used, sizeof msgbuf - used, format, value);
}

static void append_double(const char *format, double value)
{
    size_t used = std::strlen(msgbuf);
    std::snprintf(msgbuf + used, sizeof msgbuf - used, format, value);
}

static void append_int(const char *format, int value)
{
    size_t used = std::strlen(msgbuf);
    std::snprintf(msgbuf + used, sizeof msgbuf - used, format, value);
}

static void append_text(int32_t number)
{
    size_t used = std::strlen(msgbuf);
    message_text(msgbuf + used, number);
}

void report_step(int32_t step)
{
    switch (step) {
    case 12:
        report_write(message_text(msgbuf, 430));
        report_write("\n");
        message_text(msgbuf, 421);
        append_long("%6ld\n", static_cast<long>(run_stats.n));
        report_write(msgbuf);
        message_text(msgbuf, 422);
        append_long("%6ld\n\n", static_cast<long>(run_stats.hbw));
        report_write(msgbuf);
        break;
    case 22:
        message_text(msgbuf, 431);
        std::strcat(msgbuf, " ...\n");
        report_write(msgbuf);
        break;
    case 32:
        message_text(msgbuf, 431);
        append_double(":%8.1f ", run_stats.assembly_seconds);
        append_text(424);
        report_write(msgbuf);
        report_write("\n\n");
        break;
    case 42:
        message_text(msgbuf, 432);
        std::strcat(msgbuf, " ...\n");
        report_write(msgbuf);
        break;
    case 52:
        message_text(msgbuf, 432);
        append_double(":%8.1f ", run_stats.solve_seconds);
        append_text(424);
        report_write(msgbuf);
        report_write("\n");
        message_text(msgbuf, 433);
        append_int(":%6d ", run_stats.iterations);
        append_text(434);
        report_write(msgbuf);
        report_write("\n\n");
        break;
    default:
        break;
    }
}
