/* Gateway: the platform-free core of torvak_s. read_arguments checks the
 * arguments and fills the model store; build_results runs the analysis and
 * produces the outputs. The MEX adapter (mex_entry.cpp) only translates. */
#ifndef TORVAK_GATEWAY_H
#define TORVAK_GATEWAY_H

#include <cstdint>

#include "analysis/analysis.h"
#include "elements/elements.h"

namespace torvak {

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

/* The store as the analysis reads it. */
model_view view_of(const fem_model &m);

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
    arg_no_memory = 2,   /* its conversion to doubles could not be stored */
    arg_complex = 3      /* complex with an imaginary part that is not all zero */
};

struct arg_matrix {
    int64_t rows;
    int64_t cols;
    const double *data; /* rows·cols values, column-major */
    int32_t state;      /* arg_state */
};

/* ---- errors (call_error.cpp) ------------------------------------------- */

enum { error_text_size = 200 };

/* The error that ends a call: its identifier and its message. */
struct call_error {
    const char *id; /* one of the id_* constants */
    char text[error_text_size];
};

/* Identifiers of the errors, by group: number of outputs, number of inputs,
 * an argument that is not numeric, a size or shape, a value, memory, the
 * options struct, and a call stopped by the user. */
extern const char id_nargout[], id_nargin[], id_not_numeric[], id_size[], id_value[],
    id_no_memory[], id_options[], id_interrupted[];

/* The message of a call whose model or results cannot be held in memory. */
extern const char text_no_memory[];
/* The message of a call stopped by the user. */
extern const char text_interrupted[];

/* Records id and text (cut to error_text_size − 1 characters) in *error and
 * returns 0, for the caller to pass on. */
int32_t call_fail(call_error *error, const char *id, const char *text);

/* The calling convention of torvak_s. Arguments are numbered from 1: neig,
 * then in the counts form the model counts, then the model matrices xy, km,
 * ep, kr and the optional mk and sc. */
enum {
    min_outputs = 2,        /* nconv and the frequencies are always produced */
    max_outputs = 4,        /* nconv, omega, modes, info */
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

/* Checks the arguments in order and fills the model store. Returns 1 with
 * *neig set, or 0 with the error in *error and the store released.
 *   nlhs   number of requested outputs
 *   nrhs   number of inputs; args[0 … nrhs−1] */
int32_t read_arguments(int32_t nlhs, int32_t nrhs, const arg_matrix *args, int32_t *neig,
                       call_error *error);

/* ---- options (read_options.cpp) ---------------------------------------- */

/* How the adapter presents a field of the options struct. */
enum option_kind {
    option_number = 0, /* real numeric: data holds rows·cols doubles */
    option_logical,    /* logical: data holds rows·cols values 0 or 1 */
    option_text,       /* character row: text */
    option_other       /* anything else (complex, cell, struct, ...) */
};
struct option_value {
    const char *name;
    int32_t kind; /* option_kind */
    int64_t rows, cols;
    const double *data; /* number, logical */
    const char *text;   /* text: zero-terminated */
};

enum mode_scaling { scale_length = 0, scale_mass = 1 };
/* The range of the option tol: below min_tolerance the estimates settle on
 * rounding only, if at all (the iteration would run to its pass limit);
 * above max_tolerance a settled pair can be far from an eigenpair (the
 * residual bound, sqrt(tol), would pass it). */
constexpr double min_tolerance = 1e-14;
constexpr double max_tolerance = 1e-2;
enum { max_threads = 256 }; /* the largest thread count an option may ask */

/* The settings of one call. */
struct call_options {
    int32_t report;            /* 1: print the report */
    int32_t renumber;          /* 1: nodes in reverse Cuthill–McKee order */
    analysis_options analysis; /* solver, threads, tolerance, pass limit, scaling,
                                  kind of element mass */
    /* The option density: NULL, or its density_count values (finite, not
     * negative), the caller's, valid during the call; checked against the
     * model by build_results. */
    const double *density = nullptr;
    int64_t density_count = 0;
};
constexpr call_options call_defaults = {1, 0, analysis_defaults};

/* Reads the fields of the options struct over *options (which holds the
 * defaults). Returns 1, or 0 with the error naming the first field whose
 * name is unknown or whose value is not valid. An empty value keeps the
 * default. */
int32_t read_options(int32_t count, const option_value *fields, call_options *options,
                     call_error *error);

/* The option density against the model m: 1, or 0 with the error (a
 * density of the wrong length, or for a type with its own mass). */
int32_t check_density(const call_options &opt, const model_view &m, call_error *error);

/* 1 when at most max_outputs outputs are requested, else 0 with the error:
 * the first check of a call, before the options and the arguments. */
int32_t check_output_count(int32_t nlhs, call_error *error);

/* Support code of one node: digits of its supported DOFs, ascending. */
int32_t support_code(const double *kr_values, int64_t stride, int32_t ndof);

/* ---- renumbering (renumber_model.cpp) ---------------------------------- */

/* The store's node-dependent arrays in reverse Cuthill–McKee order. */
struct renumbered_model {
    int32_t *order;          /* order[new] = old node, 0-based */
    int32_t *new_of_old;     /* its inverse */
    int32_t *dof_old_of_new; /* the same at the DOF level: nnode·ndof */
    int32_t *km, *codes;     /* incidences and support codes, renumbered */
    double *xy, *mk, *sc;    /* coordinates, masses and springs, reordered */
};
/* Fills *r from the model m; 1, or 0 (nothing held) when memory fails. */
int32_t renumber_model(const model_view &m, renumbered_model *r);
void renumbered_free(renumbered_model *r);
/* m with its node-dependent arrays replaced by those of r. */
model_view renumbered_view(const model_view &m, const renumbered_model &r);
/* Puts the mode block (nnode·ndof rows, stride nconv) back into the
 * caller's node order; 1, or 0 when its work copy cannot be had. */
int32_t restore_modes(const renumbered_model *r, int32_t nnode, int32_t ndof, double *modes,
                      int32_t nconv);

/* ---- outputs ---------------------------------------------------------- */

/* The outputs of torvak_s, by their 0-based slot. */
enum output_slot { output_nconv = 0, output_omega = 1, output_modes = 2, output_info = 3 };

/* Fields of the fourth output, in their order; info_field_names spells them. */
enum info_field {
    info_status,
    info_n,
    info_hbw,
    info_passes,
    info_assembly_seconds,
    info_solve_seconds,
    info_residual,
    info_row,
    info_node,
    info_dof,
    info_pivot,
    info_sturm,
    info_hbw_given,
    info_K,
    info_M,
    info_element_type,
    info_supports_seconds,
    info_threads,
    info_storage,
    info_factor_entries,
    info_field_count
};
extern const char *const info_field_names[info_field_count];

/* Where the outputs go: plain matrices in the core, mxArrays in the MEX. */
struct result_output {
    void *context;
    /* Creates output slot (0-based) as a rows × cols double matrix and returns
     * its column-major data (zero-filled), or NULL when it cannot. */
    double *(*create_matrix)(void *context, int32_t slot, int64_t rows, int64_t cols);
    /* Zero-filled room for count doubles, or NULL. */
    double *(*alloc_doubles)(void *context, int64_t count);
    void (*free_doubles)(void *context, double *p);
    /* The fourth output, a 1 × 1 struct with the fields info_field_names,
     * all empty until set; it is created by the first of these calls. They
     * return NULL or 0 when the host cannot provide the memory. */
    double *(*info_matrix)(void *context, int32_t field, int64_t rows, int64_t cols);
    int32_t (*info_text)(void *context, int32_t field, const char *text);
    /* An order × order sparse field of count entries: its column starts
     * (order + 1), rows and values, to be filled by the caller. */
    int32_t (*info_sparse)(void *context, int32_t field, int64_t order, int64_t count,
                           int64_t **jc, int64_t **ir, double **pr);
};

/* ---- warnings (call_warnings.cpp) -------------------------------------- */

enum { max_warnings = 4, warning_text_size = 480 };
/* Warnings of a call, raised by the adapter after everything is released. */
struct call_warnings {
    int32_t count;
    const char *id[max_warnings];
    char text[max_warnings][warning_text_size];
};
/* Where K was refused, in the caller's numbering, all 1-based: the row
 * among the caller's free DOFs, the node and the node's DOF (0s: none). */
struct refusal_place {
    int32_t row, node, dof;
};
/* The place of the refused reduced row `row` of an analysis that ran its
 * nodes in order (order[new] = caller's node; NULL: the caller's order) with
 * the support codes ran_codes; codes are the caller's. The one decoding of a
 * refusal, made where the caller's numbering is known. */
refusal_place locate_refusal(int32_t row, const int32_t *order, const int32_t *ran_codes,
                             const int32_t *codes, int32_t nnode, int32_t ndof);

/* Adds the warnings of a finished analysis: torvak_s:noModes when nothing
 * was found though neig > 0 (with the reason; a refused K by its place
 * `where`), torvak_s:passLimit when the pass limit cut the pairs short,
 * torvak_s:fewerModes when neig exceeds the free DOFs or those with mass,
 * when pairs failed their residual test, and when the iteration settled
 * with fewer pairs than asked (vectors removed by the
 * M-orthonormalisation). */
void add_call_warnings(call_warnings *warnings, const analysis_info &info, int32_t neig,
                       int32_t nconv, const refusal_place &where, int32_t max_passes);

/* Adds torvak_s:elementSkipped when the assembly left elements out: how
 * many, the first of them and why (no type fits the model's counts ncoor,
 * ndof, nenode, nepar, or the type's routine refused the element). */
void add_skip_warning(call_warnings *warnings, const assembly_skips &skipped, int32_t ncoor,
                      int32_t ndof, int32_t nenode, int32_t nepar);

/* ---- results (build_results.cpp) --------------------------------------- */

/* Allocates lambda and modes, runs eigen_analysis on the model store, fills
 * outputs 1, 2, (when nlhs > 2) 3 and (when nlhs > 3) 4, and releases the
 * store and buffers.
 *   options   NULL: call_defaults
 *   warnings  NULL, or receives the warnings of the call
 * Returns 1, or 0 with the error in *error (an interrupted call, or memory
 * for the buffers or for the fourth output). */
int32_t build_results(int32_t nlhs, int32_t neig, const call_options *options,
                      const result_output *out, call_error *error,
                      call_warnings *warnings = nullptr);

} // namespace torvak

#endif
