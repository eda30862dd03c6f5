/* The whole analysis of one model: half bandwidth, K and M in band storage,
 * nodal masses, assembly, springs, supports, inverse iteration and mode
 * expansion, timed and reported step by step.
 *
 *   neig                  wanted eigenpairs
 *   ncoor … nnode         model counts
 *   xy, km, eltype, ep    model arrays, read only
 *   support_codes, mk, sc support code per node, nodal masses, springs
 *   lambda                out: neig doubles, the eigenvalues
 *   modes                 out: nnode·ndof·neig doubles, the mode block
 *   threads               threads of the eigen solver (0: automatic)
 * Returns nconv, or 0 when a phase failed (K and M are released on every way
 * out; the report stops after the last step that ran). */
#include "analysis.h"

#include "base/base.h"

#include "band/band.h"
#include "eigen/eigen.h"

int32_t eigen_analysis(int32_t neig, int32_t ncoor, int32_t ndof, int32_t nenode, int32_t nepar,
                       int32_t nelem, int32_t nnode, const double *xy, const int32_t *km,
                       const int32_t *eltype, const double *ep, const int32_t *support_codes,
                       const double *mk, const double *sc, double *lambda, double *modes,
                       int32_t threads)
{
    int32_t n = 0;
    int32_t hbw = half_bandwidth(km, eltype, nelem, nenode, ndof, nnode, &n);
    run_stats.n = n;
    run_stats.hbw = hbw;
    report_step(report_sizes);

    int64_t band_size = static_cast<int64_t>(n) * hbw;
    double *K = static_cast<double *>(zero_alloc(band_size, sizeof(double)));
    if (K == nullptr) {
        notify(notify_error, error_no_km);
        return 0;
    }
    double *M = static_cast<double *>(zero_alloc(band_size, sizeof(double)));
    if (M == nullptr) {
        zero_free(K);
        notify(notify_error, error_no_km);
        return 0;
    }
    for (int64_t i = 0; i < n; i++)
        M[i * hbw] = mk[i];
    report_step(report_assembly_begins);

    run_stats.phase_start = clock_seconds();
    if (assemble_km(K, M, n, hbw, nelem, nnode, ncoor, ndof, nenode, nepar, xy, km, eltype,
                    ep) == 0) {
        notify(notify_error, error_assembly);
        zero_free(K);
        zero_free(M);
        return 0;
    }
    run_stats.assembly_seconds = clock_seconds() - run_stats.phase_start;
    report_step(report_assembly_done);

    add_springs(K, hbw, sc, nnode, ndof);
    int32_t nred = apply_supports(K, M, hbw, support_codes, nnode, ndof);
    report_step(report_solution_begins);

    run_stats.phase_start = clock_seconds();
    int32_t iteration = max_iterations;
    int32_t nconv = 0;
    if (inverse_iteration(K, M, nred, hbw, hbw, neig, &iteration, eigen_tolerance, &nconv,
                          lambda, modes, threads) != 1) {
        notify(notify_error, error_solver);
        zero_free(K);
        zero_free(M);
        return 0;
    }
    run_stats.iterations = iteration;
    run_stats.solve_seconds = clock_seconds() - run_stats.phase_start;
    report_step(report_solution_done);

    expand_modes(modes, hbw, support_codes, nnode, ndof, nred, nconv);
    zero_free(K);
    zero_free(M);
    return nconv;
}
