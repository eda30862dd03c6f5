/* What the two MEX entries (mex_entry.cpp, eigs_entry.cpp) share: the
 * host's interrupt poll, the conversion of inputs to doubles, the fields of
 * an options struct as the core reads them, the outputs' matrices,
 * buffers and struct fields, and the report's writers. Only the MEX adapter
 * includes this header. */
#ifndef TORVAK_MEX_HOST_IO_H
#define TORVAK_MEX_HOST_IO_H

#include "mex.h"

#include <cstddef>
#include <cstdint>

#include "gateway/gateway.h"

namespace torvak_mex {

/* The host's sparse index type is 64 bits wide (large array dimensions): the
 * core reads the column starts and rows in place. */
static_assert(sizeof(mwIndex) == sizeof(int64_t), "64-bit sparse indices expected");

/* The core's interrupt poll over the host's flag (Octave: a signal caught,
 * an interrupt told from a request to terminate; MATLAB: libut's query). */
int32_t poll_host(void);
/* Registers, once per module, the exit handler that waits for work a stop
 * left behind (background_drain) before the host unloads the module. */
void watch_unload(void);
/* Ends a call once it has released everything: hands a request to
 * terminate that the poll kept back to the host (Octave rethrows it), else
 * raises the error (ok 0) with its identifier, or the warnings. */
void finish_call(int ok, const torvak::call_error &error,
                 const torvak::call_warnings &warnings);

/* Fills out (rows·cols doubles, zeroed) from a numeric or logical input,
 * a sparse one made full; false for another class. */
bool convert_input(const mxArray *a, double *out, size_t count);
/* A copy of a's rows·cols values as doubles (std::calloc, the caller frees
 * it; a sparse a made full), or NULL when it cannot be held; *readable is
 * false for a class that cannot be converted (the copy then zero). */
double *converted_copy(const mxArray *a, bool *readable);
/* true when a is complex and its imaginary part holds a value other than 0
 * (NaN included). */
bool imaginary_nonzero(const mxArray *a);

/* The fields of an options struct as the core sees them, with the
 * converted values and texts; released on every way out of the call. */
struct option_fields {
    torvak::option_value *values = nullptr;
    double **numbers = nullptr;
    char **texts = nullptr;
    int count = 0;
    ~option_fields() { release(); }
    void release();
};
/* 1 when a is an options struct: a 1 × 1 struct. */
bool is_options(const mxArray *a);
/* Presents the fields of the options struct s in f; false when memory
 * fails. The values stay valid while f lives. */
bool present_options(const mxArray *s, option_fields &f);

/* ---- outputs ---- */

/* A rows × cols double matrix created into *slot; its data (zero), or
 * NULL when the host gives none. */
double *output_matrix(mxArray **slot, int64_t rows, int64_t cols);
/* count (at least one) zero doubles from mxCalloc, which the host frees at
 * the end of the call at the latest; output_buffer's free_doubles. */
double *output_buffer(int64_t count);
void free_output_buffer(void *context, double *p);

/* A 1 × 1 struct output in *slot with the fields names[0 … count−1],
 * created with all of them empty on first use. */
struct struct_output {
    mxArray **slot;
    int count;
    const char *const *names;
};
/* Sets field of s to a; false (a destroyed) when a is NULL or the struct
 * cannot be made. */
bool set_field(const struct_output &s, int32_t field, mxArray *a);
/* A rows × cols double matrix as field of s: its data, or NULL. */
double *field_matrix(const struct_output &s, int32_t field, int64_t rows, int64_t cols);
/* A text as field of s: 1, or 0. */
int32_t field_text(const struct_output &s, int32_t field, const char *text);

/* The report's writers: the command window, or nowhere. */
void write_to_command_window(const char *text);
void write_nowhere(const char *text);

} // namespace torvak_mex

#endif
