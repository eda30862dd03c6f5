/* Gateway: the platform-free core of torvak_s. read_arguments checks the
 * arguments and fills the model store; build_results runs the analysis and
 * produces the outputs. The MEX adapter (mex_entry.cpp) only translates. */
#ifndef TORVAK_GATEWAY_H
#define TORVAK_GATEWAY_H

#include <cstdint>

#include "elements/elements.h"

/* ---- model store (model_store.cpp) ------------------------------------- */

struct fem_model {
    int32_t ncoor, ndof, nenode, nepar, nelem, nnode;
    double *xy;             /* nnode × ncoor */
    int32_t *km;            /* nelem × nenode, 1-based node numbers */
    int32_t *eltype;        /* nelem records of 5 integers, all zero */
    double *ep;             /* nelem × nepar */
    double *mk;             /* nnode × ndof nodal masses */
    int32_t *support_codes; /* nnode codes */
    double *sc;             /* nnode × ndof spring stiffnesses */
};
extern fem_model model;

/* Allocates the seven arrays zero-filled from the counts, in table order;
 * 1 when all were obtained, 0 at the first that was not. */
int32_t model_alloc(void);
/* Releases every array present, in table order; harmless when empty. */
void model_free(void);

/* ---- arguments (read_arguments.cpp) ------------------------------------ */

/* How the adapter could present an argument. */
enum arg_state {
    arg_ok = 0,          /* data holds rows·cols doubles, column-major */
    arg_not_numeric = 1, /* neither numeric nor logical: not readable */
    arg_no_memory = 2    /* its conversion to doubles could not be stored */
};

struct arg_matrix {
    int64_t rows;
    int64_t cols;
    const double *data; /* rows·cols values, column-major */
    int32_t state;      /* arg_state */
};

enum { error_text_size = 200 };

/* The message of a call whose model or results cannot be held in memory. */
extern const char text_no_memory[];

/* Checks the arguments in order and fills the model store. Returns 1 with
 * *neig set, or 0 with the message in error_text and the store released.
 *   nlhs   number of requested outputs
 *   nrhs   number of inputs; args[0 … nrhs−1] */
int32_t read_arguments(int32_t nlhs, int32_t nrhs, const arg_matrix *args, int32_t *neig,
                       char *error_text);

/* Support code of one node: digits of its supported DOFs, ascending. */
int32_t support_code(const double *kr_values, int64_t stride, int32_t ndof);

/* ---- results (build_results.cpp) --------------------------------------- */

/* Where the outputs go: plain matrices in the core, mxArrays in the MEX. */
struct result_output {
    void *context;
    /* Creates output slot (0-based) as a rows × cols double matrix and returns
     * its column-major data (zero-filled), or NULL when it cannot. */
    double *(*create_matrix)(void *context, int32_t slot, int64_t rows, int64_t cols);
    /* Zero-filled room for count doubles, or NULL. */
    double *(*alloc_doubles)(void *context, int64_t count);
    void (*free_doubles)(void *context, double *p);
};

/* Allocates lambda and modes, runs eigen_analysis on the model store, fills
 * outputs 1, 2 and (when nlhs > 2) 3, and releases the store and buffers.
 * Returns 1, or 0 with a message in error_text (nothing created). */
int32_t build_results(int32_t nlhs, int32_t neig, const result_output *out,
                      char *error_text);

#endif
