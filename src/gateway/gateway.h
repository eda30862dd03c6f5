/* Gateway: the platform-free core of torvak_s and torvak_eigs.
 * read_arguments checks the arguments of torvak_s and fills the model
 * store; build_results runs the analysis and produces the outputs. For
 * torvak_eigs, read_matrices checks a caller's K, M and k and eigs_results
 * solves and produces the outputs. The MEX adapters (mex_entry.cpp,
 * eigs_entry.cpp) only translate. */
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

/* The same groups for torvak_eigs, and a K or M that is not symmetric. */
extern const char id_eigs_nargout[], id_eigs_nargin[], id_eigs_not_numeric[], id_eigs_size[],
    id_eigs_value[], id_eigs_not_symmetric[], id_eigs_no_memory[], id_eigs_options[],
    id_eigs_interrupted[];
extern const char text_eigs_no_memory[];
extern const char text_eigs_interrupted[];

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
 * default. free = true and range select the Lanczos solver unless the
 * field solver is given; with solver 'inverse' they are an error. */
int32_t read_options(int32_t count, const option_value *fields, call_options *options,
                     call_error *error);

/* The settings of torvak_eigs: the Lanczos solver, storage auto. */
constexpr analysis_options eigs_defaults = {
    0, eigen_tolerance, max_iterations, 0, method_lanczos, 0, storage_auto};
/* The same for the options of torvak_eigs: tol, maxit, threads, storage,
 * normalise, free and range, with the ranges of torvak_s; the identifier
 * id_eigs_options. */
int32_t read_eigs_options(int32_t count, const option_value *fields, analysis_options *options,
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
    info_rigid,
    info_shift,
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

/* The name of an analysis_status, as info.status spells it. */
const char *status_name(int32_t status);

/* One scalar field of info (result_output.cpp); 0 when it cannot be
 * created. */
int32_t info_scalar(const result_output *out, int32_t field, double value);
/* The field sturm of info for either function: with a window (opt.windowed)
 * the 1 × 2 row of the counts below wlo² and below whi² (−1 for one not
 * made; none when neither was), else the count of the Sturm check (none
 * when it was not made). 0 when it cannot be created. */
int32_t info_sturm_counts(const result_output *out, int32_t field, const analysis_info &info,
                          const analysis_options &opt);
/* The fields rigid (the count of zero frequencies, with opt.free_modes and
 * when it was made) and shift (1 × nshift, the shifts of the solver's
 * factorisations; none when it lists none). 0 when one cannot be
 * created. */
int32_t info_rigid_shift(const result_output *out, int32_t rigid_field, int32_t shift_field,
                         const analysis_info &info, const analysis_options &opt);

/* The buffers of a call's results (result_output.cpp): room for
 * min(neig, n) eigenvalues, the mode block of n rows and, when residuals,
 * the backward errors, from out. */
struct result_buffers {
    double *lambda, *modes, *residual;
};
/* 1 with all of them obtained, or 0 with none held. */
int32_t obtain_buffers(const result_output *out, int64_t n, int32_t neig, bool residuals,
                       result_buffers *b);
/* Gives back those held and clears *b. */
void release_buffers(const result_output *out, result_buffers *b);

/* ---- warnings (call_warnings.cpp) -------------------------------------- */

enum { max_warnings = 4, warning_text_size = 640 };
/* Warnings of a call, raised by the adapter after everything is released. */
struct call_warnings {
    int32_t count;
    const char *id[max_warnings];
    char text[max_warnings][warning_text_size];
};
/* Adds a warning with id and the printf text; none once max_warnings are
 * held. */
#if defined(__GNUC__)
__attribute__((format(printf, 3, 4)))
#endif
void add_warning(call_warnings *warnings, const char *id, const char *format, ...);
/* The identifiers of one function's warnings. */
struct warning_ids {
    const char *no_modes, *pass_limit, *fewer_modes, *sturm;
};
/* The reasons that the solver alone gives for a call that found some pairs
 * but fewer than neig: the pass limit, pairs dropped as repeats, pairs
 * failing their residual test (the first that applies). Returns 1 when it
 * added one, else 0. */
int32_t add_shortfall_warning(call_warnings *warnings, const warning_ids &ids,
                              const analysis_info &info, int32_t neig, int32_t nconv,
                              int32_t max_passes);
/* The warning of a Sturm status (mismatch, surplus, unchecked), if any. */
void add_sturm_warning(call_warnings *warnings, const warning_ids &ids,
                       const analysis_info &info);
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

/* The pairs a call can return at most: neig, or with a counted window
 * (opt.windowed, both counts made) the fewer that the window holds. */
int32_t wanted_pairs(const analysis_info &info, int32_t neig, const analysis_options &opt);
/* 1 when the window held more than neig pairs, so that only the lowest
 * neig of them were sought: as the solver tells, or, for a window without
 * an upper end, when all neig came back and more of the free DOFs with
 * mass lie above them than below wlo and in the pairs found. */
int32_t window_capped(const analysis_info &info, int32_t neig, int32_t nconv,
                      const analysis_options &opt);

/* Adds the warnings of a finished analysis run with the settings opt (its
 * pass limit, free and range): torvak_s:noModes when nothing was found
 * though pairs were wanted (with the reason; a refused K by its place
 * `where`), torvak_s:passLimit when the pass limit cut the pairs short,
 * torvak_s:fewerModes when neig exceeds the free DOFs or those with mass,
 * when pairs failed their residual test, and when the iteration settled
 * with fewer pairs than asked (vectors removed by the
 * M-orthonormalisation), torvak_s:sturm, and torvak_s:rangeCapped when
 * the window held more than neig pairs. With a window the pairs wanted are
 * those it holds, up to neig (wanted_pairs). */
void add_call_warnings(call_warnings *warnings, const analysis_info &info, int32_t neig,
                       int32_t nconv, const refusal_place &where, const analysis_options &opt);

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

/* ---- torvak_eigs: a caller's K and M (read_matrices.cpp) -------------- */

/* A matrix argument of torvak_eigs as the adapter presents it: full, as
 * arg_matrix holds one, or in the host's compressed columns. */
struct eigs_arg {
    int64_t rows, cols;
    const double *values;    /* full: rows·cols, column-major; sparse: the
                                colstart[cols] values */
    const int64_t *colstart; /* NULL: full; else cols + 1 column starts */
    const int64_t *rowidx;   /* sparse: the row of each value, ascending
                                within its column, below rows */
    int32_t state;           /* arg_state */
};

/* The calling convention of torvak_eigs: K, M, k and the outputs lambda, V
 * and info. */
enum { eigs_inputs = 3, eigs_max_outputs = 3 };
enum eigs_output_slot { eigs_output_lambda = 0, eigs_output_vectors = 1, eigs_output_info = 2 };

/* A matrix is symmetric when every entry (i, j) differs from (j, i) by at
 * most this times its largest magnitude; the upper triangle is then the
 * matrix. A difference below it is a perturbation of K or M far beneath
 * what the solver's tolerances resolve, such as a product A'·D·A leaves. */
constexpr double symmetry_tolerance = 1e-12;

/* An upper triangle of order n in compressed columns, from zero_alloc:
 * rows ascending, only values that are not zero (a zero diagonal absent). */
struct upper_matrix {
    int64_t *colptr; /* n + 1 */
    int64_t *rowidx;
    double *values;
};
/* K, M and k of a call, as read_matrices leaves them. */
struct eigs_pencil {
    int64_t n; /* ≤ INT32_MAX */
    int32_t neig;
    upper_matrix K, M;
};
inline csc_view upper_view(const upper_matrix &u, int64_t n)
{
    return {n, u.colptr, u.rowidx, u.values};
}
/* Releases the arrays present and clears *p; harmless when empty. */
void eigs_pencil_free(eigs_pencil *p);

/* 1 when at most eigs_max_outputs outputs are requested, else 0 with the
 * error: the first check of a call, before the options. */
int32_t check_eigs_output_count(int32_t nlhs, call_error *error);

/* Checks the arguments of torvak_eigs in order and fills *p (all or
 * nothing): the number of outputs (at most eigs_max_outputs) and of inputs
 * (eigs_inputs, the options struct taken off), then K (numeric, real,
 * square, not empty), M (the same, of K's order) and k (1 × 1) by their
 * shapes, k a whole number in 0 … largest_int32, then the values of K
 * (finite, symmetric) and of M (finite, symmetric, no diagonal below
 * zero). Returns 1, or 0 with the error and *p empty.
 *   nlhs   number of requested outputs
 *   nrhs   number of inputs; args[0 … nrhs−1] */
int32_t read_matrices(int32_t nlhs, int32_t nrhs, const eigs_arg *args, eigs_pencil *p,
                      call_error *error);

/* ---- torvak_eigs: outputs (eigs_results.cpp, eigs_warnings.cpp) -------- */

/* Fields of info, in their order; eigs_field_names spells them. */
enum eigs_info_field {
    eigs_status,
    eigs_n,
    eigs_storage,
    eigs_factor_entries,
    eigs_sturm,
    eigs_residual,
    eigs_passes,
    eigs_solve_seconds,
    eigs_threads,
    eigs_row,
    eigs_pivot,
    eigs_rigid,
    eigs_shift,
    eigs_field_count
};
extern const char *const eigs_field_names[eigs_field_count];

/* Solves the pencil *p by matrix_analysis and creates through out (its
 * info calls with the fields eigs_info_field) output 1, lambda (nconv × 1,
 * ascending), when nlhs > 1 output 2, V (n × nconv, column c the vector of
 * lambda(c)), and when nlhs > 2 output 3, info; releases *p once the
 * analysis is done, and the buffers.
 *   options   NULL: eigs_defaults
 *   warnings  NULL, or receives the warnings of the call
 * Returns 1, or 0 with the error (an interrupted call, or memory). */
int32_t eigs_results(int32_t nlhs, eigs_pencil *p, const analysis_options *options,
                     const result_output *out, call_error *error,
                     call_warnings *warnings = nullptr);

/* Adds the warnings of a call of torvak_eigs run with the settings opt
 * that found fewer pairs than asked: torvak_eigs:noModes when none (with
 * the reason; a refused K by its row and pivot), torvak_eigs:passLimit,
 * torvak_eigs:fewerModes (repeats, rejected pairs, a basis that ran out on
 * a singular M, k above the pairs M's positive diagonal or K's order
 * allow) and torvak_eigs:sturm; and torvak_eigs:rangeCapped when the
 * window held more than k pairs. With a window the pairs wanted are those
 * it holds, up to k. */
void add_eigs_warnings(call_warnings *warnings, const analysis_info &info, int32_t neig,
                       int32_t nconv, const analysis_options &opt);

} // namespace torvak

#endif
