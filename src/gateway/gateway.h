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
    int32_t *eltype;        /* nelem records of eltype_record integers, all zero */
    double *ep;             /* nelem × nepar */
    double *mk;             /* nnode × ndof nodal masses */
    int32_t *support_codes; /* nnode codes */
    double *sc;             /* nnode × ndof spring stiffnesses */
};
extern fem_model model;

/* The store's arrays: xy, km, eltype, ep, mk, support_codes, sc. */
enum { model_arrays = 7 };

/* Allocates the arrays zero-filled from the counts, in the order of the
 * fields of fem_model; 1 when all were obtained, 0 at the first that was not
 * (the ones obtained before it stay, for model_free). */
int32_t model_alloc(void);
/* Releases every array present, in the order of the fields of fem_model,
 * and clears the pointers; harmless when empty. */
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

/* The calling convention of torvak_s. Arguments are numbered from 1: neig,
 * then in the counts form the model counts, then the model matrices xy, km,
 * ep, kr and the optional mk and sc. */
enum {
    min_outputs = 2,        /* nconv and the frequencies are always produced */
    min_inputs = 5,         /* neig, xy, km, ep, kr */
    counts_form_inputs = 11 /* neig, the six model counts, xy, km, ep, kr */
};
/* Place of each model count, in the order of the counts form; count_total
 * is their number. */
enum model_count {
    count_ncoor,
    count_ndof,
    count_nenode,
    count_nepar,
    count_nelem,
    count_nnode,
    count_total
};
/* Place of each model matrix after the argument number of xy. */
enum model_matrix { at_xy, at_km, at_ep, at_kr, at_mk, at_sc };

/* A support code holds one decimal digit per DOF of a node. */
enum { max_node_dofs = 9 };
/* The largest int32 value, as the double against which counts are tested. */
constexpr double largest_int32 = 2147483647.0;
/* Added to a node number of km before it is truncated toward zero, so that a
 * value slightly below a whole number still gives that number. */
constexpr double node_round_up = 0.1;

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

/* The outputs of torvak_s, by their 0-based slot. */
enum output_slot { output_nconv = 0, output_omega = 1, output_modes = 2 };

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
int32_t build_results(int32_t nlhs, int32_t neig, const result_output *out, char *error_text);

#endif
