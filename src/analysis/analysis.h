/* Eigen-analysis driver: runs the phases of one analysis in order on the
 * model arrays, times them and prints the progress report. */
#ifndef TORVAK_ANALYSIS_H
#define TORVAK_ANALYSIS_H

#include <cstdint>

#include "band/band.h"
#include "lanczos/lanczos.h"
#include "sparse/sparse.h"

namespace torvak {

/* ---- driver (eigen_analysis.cpp) --------------------------------------- */

enum { max_iterations = 10000 };
constexpr double eigen_tolerance = 1e-8;

/* The eigen solvers. */
enum solver_method {
    method_inverse = 0, /* simultaneous inverse iteration (the default) */
    method_lanczos = 1  /* shift-invert block Lanczos with a Sturm check */
};

/* Storage of K and M. The default solver always runs on the band; for
 * Lanczos, storage_auto takes the sparse one where CHOLMOD's analysis
 * predicts a factor well below the band's (sparse_route). */
enum storage_kind {
    storage_auto = 0,
    storage_band = 1,
    storage_sparse = 2 /* needs CHOLMOD (sparse_available) */
};

/* Settings of one analysis; analysis_defaults gives the fixed values. */
struct analysis_options {
    int32_t threads;        /* threads of the eigen solver, 0: automatic */
    double tolerance;       /* inverse: relative change of the eigenvalues;
                               Lanczos: residual bound relative to 1/λ */
    int32_t max_passes;     /* pass limit (Lanczos: block steps) */
    int32_t mass_normalise; /* 0: modes of unit length; 1: xᵀ·M·x = 1 */
    int32_t method;         /* solver_method */
    int32_t mass_kind = 0;  /* element masses from a density: mass_kind */
    int32_t storage = 0;    /* storage_kind */
    /* 1: K may be singular (positive semi-definite); the Lanczos solver
     * then works at a negative shift and returns the rigid-body modes
     * (ω = 0) first */
    int32_t free_modes = 0;
    /* 1: every pair with range_lo ≤ ω ≤ range_hi (rad/s, 0 ≤ range_lo <
     * range_hi, range_hi may be +Inf), at most neig of them, the lowest */
    int32_t windowed = 0;
    double range_lo = 0.0, range_hi = 0.0;
};
constexpr analysis_options analysis_defaults = {0, eigen_tolerance, max_iterations, 0,
                                                method_inverse};

/* Shifts listed in analysis_info at most */
enum { max_shifts = spectrum_shifts };

/* How an analysis ended. */
enum analysis_status {
    status_converged = 0,         /* every returned pair settled */
    status_pass_limit,            /* stopped by the pass limit */
    status_no_free_dof,           /* every DOF is supported */
    status_not_positive_definite, /* the factorisation refused K */
    status_no_memory,             /* K, M, the solver's arrays or the kept matrices */
    status_assembly_failed,       /* the element work buffers */
    status_vectors_lost,          /* Gram–Schmidt removed every vector */
    status_no_vectors,            /* neig was 0 */
    status_interrupted,           /* the interrupt poll said stop */
    status_sturm_mismatch,        /* Lanczos: the Sturm count finds more eigenvalues
                                     below its shift than were found: one is missing */
    status_rejected,              /* every computed pair failed its residual test */
    status_sturm_unchecked,       /* Lanczos: no trustworthy Sturm count could be
                                     made (pivots too small); the pairs hold */
    status_sturm_surplus,         /* Lanczos: the count finds fewer eigenvalues below
                                     its shift than were found: one found is not
                                     a distinct eigenvalue there */
    status_overflow               /* Lanczos: its numbers left the range of doubles */
};

/* Receives K and M as assembled, with nodal masses and springs, before the
 * supports are removed: band matrices of order n, half bandwidth hbw, valid
 * during the call only. Returns 1, or 0 when it could not keep them. */
typedef int32_t (*matrices_keeper)(void *context, const double *K, const double *M, int32_t n,
                                   int32_t hbw);

/* The same for sparse storage: K and M of order nnode·ndof by their upper
 * triangles. */
typedef int32_t (*sparse_matrices_keeper)(void *context, const csc_view &K, const csc_view &M);

/* What the caller may ask of an analysis beyond its results, and what it
 * learns about how the analysis went. */
struct analysis_info {
    /* in */
    matrices_keeper keep; /* NULL: K and M are not handed out */
    void *keep_context;   /* passed to keep and keep_sparse */
    sparse_matrices_keeper keep_sparse = nullptr; /* NULL: not handed out when sparse */
    double *residual;     /* NULL, or room for neig backward errors */
    /* out */
    int32_t status; /* analysis_status */
    int32_t nred;   /* order after the supports are removed */
    int32_t hbw;    /* half bandwidth */
    int32_t passes; /* as run_stats.iterations; 0 when no pass ran */
    /* wall seconds of the assembly, the removal of the supports and the
     * solver; 0 for phases not reached */
    double assembly_seconds, supports_seconds, solve_seconds;
    int32_t refused_row; /* 0-based row of the reduced K that was refused, in
                            the model's node order, or −1 */
    double pivot;        /* the pivot found in that row */
    int32_t sturm;       /* Lanczos: eigenvalues below sturm_shift, −1 otherwise */
    double sturm_shift;  /* Lanczos: the shift of the Sturm count */
    /* Elements that took no part in the assembly (none when it did not
     * run). */
    assembly_skips skipped;
    int32_t nmass;         /* free DOFs whose diagonal of the reduced M is positive */
    int32_t repeats;       /* pairs dropped as repeats of an earlier one */
    int32_t rejected;      /* pairs dropped: backward error above residual_limit */
    int32_t threads;       /* the solver's thread count (an explicit one capped
                              to the usable cores); 0 when no solver ran */
    double residual_limit; /* residual_bound of the tolerance used */
    int32_t storage = 0;   /* the storage_kind that ran (band or sparse); 0: none */
    double factor_entries = 0; /* entries of the factor of K: nred·hbw for the band,
                                   CHOLMOD's count for sparse storage */
    /* With free_modes: the eigenvalues below rigid_threshold (the rigid-body
     * modes and mechanisms) by a Sturm count; −1 when not counted */
    int32_t rigid = -1;
    /* With windowed: the Sturm counts below range_lo² and below range_hi²
     * (range_hi = Inf: below the last shift of the check), −1 when not
     * counted; window_modes is their difference, and capped is 1 when it
     * exceeded neig (the lowest neig in the window were returned) */
    int32_t window_count[2] = {-1, -1};
    int32_t window_modes = -1;
    int32_t capped = 0;
    /* The shifts σ of the factorisations K − σ·M the solver worked with,
     * in the order used (at most max_shifts are listed) */
    int32_t nshift = 0;
    double shift[max_shifts] = {};
};

/* Sets what an analysis reports before it runs (analysis_info.cpp): the
 * out fields of *info to status_converged, nred, the residual_limit of the
 * tolerance, −1 for the refused row and the Sturm count, and 0 or empty
 * for the rest; the in fields stay. */
void start_info(analysis_info *info, int32_t nred, double tolerance);

/* Backward error above which a computed pair is not returned: sqrt of the
 * solver's tolerance. Inverse iteration settles λ to the tolerance, which
 * leaves the vector (and so the backward error) accurate to about its
 * square root; a spurious pair of a singular M lies far above (0.1 to 1). */
double residual_bound(double tolerance);

/* A model as the analysis reads it: its counts and arrays, row-major,
 * read only. The gateway's store and its renumbered copy both give one. */
struct model_view {
    int32_t ncoor, ndof, nenode, nepar, nelem, nnode;
    const double *xy;             /* nnode × ncoor coordinates */
    const int32_t *km;            /* nelem × nenode 1-based node numbers */
    const int32_t *eltype;        /* nelem type records of eltype_record integers */
    const double *ep;             /* nelem × nepar element parameters */
    const double *mk;             /* nnode × ndof nodal masses */
    const int32_t *support_codes; /* nnode support codes */
    const double *sc;             /* nnode × ndof spring stiffnesses */
    /* NULL, or element e's density at density[(e − 1)·density_stride]
     * (stride 0: one value for every element), whose mass enters M for the
     * types without their own */
    const double *density = nullptr;
    int32_t density_stride = 0;
};

/* The solver and the checks after it on the reduced pencil P of either
 * storage (solve_pencil.cpp): min(neig, nred, nmass) vectors, timed and
 * reported, every pair tested against residual_bound and for repeats, the
 * modes mass-normalised on request; the modes stay reduced. Returns nconv,
 * or 0 with *status when a step failed. */
int32_t solve_pencil(const km_pencil &P, int32_t neig, const analysis_options &opt,
                     double *lambda, double *modes, analysis_info *info, int32_t *status);

/* The sparse route of a Lanczos analysis (sparse_route.cpp), from the
 * pattern to the expanded modes: with storage_auto, −1 when the band is to
 * run instead (the route then has reported and changed nothing), else as
 * eigen_analysis. hbw is the band's half bandwidth, for the choice. */
int32_t sparse_route(int32_t neig, const model_view &model, int32_t hbw, double *lambda,
                     double *modes, const analysis_options &opt, analysis_info *info);

/* ---- a caller's own K and M (matrix_pattern.cpp, matrix_analysis.cpp) --- */

/* K and M of order K.n (csc_view: rows ascending in each column, none below
 * the diagonal, a diagonal entry may be absent; M may be a diagonal view)
 * on one pattern a, as sparse_km holds them: the union of both patterns,
 * every column ending in its diagonal (an explicit zero where neither has
 * one), each matrix's values on it (zero where it has no entry). Returns
 * 1, or 0 when out of memory (a then empty). */
int32_t union_pattern(const csc_view &K, const csc_view &M, sparse_km *a);
/* Half bandwidth of the pattern of a: 1 + the largest j − i of an entry
 * (i, j). */
int32_t pattern_half_bandwidth(const sparse_km &a);
/* values (on the pattern of a) into band (a.n rows of hbw ≥ the pattern's
 * half bandwidth, row-major, cleared by the caller). */
void pattern_to_band(const sparse_km &a, const double *values, int32_t hbw, double *band);

/* The lowest eigenpairs of K x = λ M x for a K (positive definite) and M
 * (positive semi-definite) the caller assembled, by the Lanczos solver and
 * the checks of solve_pencil; K and M are read only.
 *   neig    wanted eigenpairs; the solver runs with min(neig, n, nmass)
 *           vectors, nmass the rows with a positive diagonal of M
 *   K, M    upper triangles of order n = K.n ≤ INT32_MAX (M.n = n), any
 *           patterns, as union_pattern reads them
 *   lambda  out: room for min(neig, n) eigenvalues, ascending
 *   modes   out: room for n·min(neig, n) values; on success the block of n
 *           rows with stride nconv
 *   opt     tolerance, max_passes (block steps), threads, mass_normalise
 *           and storage: storage_sparse (CHOLMOD's factor of the union
 *           pattern; needs CHOLMOD), storage_band (band storage of the
 *           pattern's half bandwidth, in the caller's order) or storage_auto
 *           (sparse where CHOLMOD is built in, else band); the method is
 *           Lanczos whatever opt says
 *   info    NULL, or what to hand out (residual) and how it went: status,
 *           nred (= n), nmass, storage, factor_entries, hbw (band), passes,
 *           solve time, threads, the Sturm count and its shift, rejected and
 *           repeated pairs, the refused row of K (0-based, in K's order) and
 *           its pivot
 * Returns nconv, or 0 when a step failed (info->status says which). */
int32_t matrix_analysis(int32_t neig, const csc_view &K, const csc_view &M, double *lambda,
                        double *modes, const analysis_options &opt, analysis_info *info);

/* Runs the whole analysis of model and returns nconv, the number of
 * eigenpairs found, or 0 when a phase failed.
 *   neig     wanted eigenpairs. The solver runs with min(neig, nred, nmass)
 *            vectors, nred the free DOFs and nmass those of them with a
 *            positive diagonal of M (a model without mass keeps nred): no
 *            more finite eigenpairs exist. This is the one place that bounds
 *            the solvers' vectors.
 *   model    the model
 *   lambda   out: room for min(neig, nnode·ndof) eigenvalues
 *   modes    out: room for nnode·ndof·min(neig, nnode·ndof) values; on
 *            success the block of nnode·ndof rows with stride nconv
 *   options  NULL: analysis_defaults
 *   info     NULL, or what to hand out and how it went */
int32_t eigen_analysis(int32_t neig, const model_view &model, double *lambda, double *modes,
                       const analysis_options *options = nullptr,
                       analysis_info *info = nullptr);

} // namespace torvak

#endif
