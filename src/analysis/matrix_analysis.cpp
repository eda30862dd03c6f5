/* The lowest eigenpairs of a pencil the caller assembled: K and M as given,
 * on the union of their patterns, in sparse storage (CHOLMOD's factor) or
 * in band storage of the pattern's half bandwidth in the caller's order,
 * solved by the Lanczos solver with the checks of solve_pencil.
 *   neig, K, M, lambda, modes, opt, info   as declared in analysis.h
 * A diagonal M goes to the solver as its diagonal alone (the same bits).
 * Nothing is reported but what solve_pencil reports. Everything comes from
 * zero_alloc and is released on every way out. */
#include "analysis.h"

#include <climits>

#include "base/base.h"

#include "eigen/eigen.h"
#include "lanczos/lanczos.h"

namespace torvak {

namespace {

/* Everything the analysis holds, released at once. */
struct matrix_state {
    sparse_km a = {};
    sparse_factor *factor = nullptr;
    double *K = nullptr, *M = nullptr; /* band storage */
};
void release(matrix_state &s)
{
    sparse_factor_free(s.factor);
    sparse_km_free(&s.a);
    zero_free(s.K);
    zero_free(s.M);
    s = matrix_state{};
}

int32_t fail(matrix_state &s, analysis_info *info, int32_t status)
{
    release(s);
    if (info != nullptr)
        info->status = status;
    return 0;
}

/* The band route: K and M of the pattern into band arrays (the union
 * released once they hold it), a diagonal M packed. */
int32_t solve_band(matrix_state &s, int32_t neig, const analysis_options &opt, double *lambda,
                   double *modes, analysis_info *info)
{
    const int32_t n = static_cast<int32_t>(s.a.n);
    const int32_t hbw = pattern_half_bandwidth(s.a);
    const int64_t size = static_cast<int64_t>(n) * hbw;
    if (info != nullptr) {
        info->storage = storage_band;
        info->hbw = hbw;
        info->factor_entries = static_cast<double>(size);
    }
    s.K = static_cast<double *>(zero_alloc(size, sizeof(double)));
    s.M = s.K != nullptr ? static_cast<double *>(zero_alloc(size, sizeof(double))) : nullptr;
    if (s.M == nullptr)
        return fail(s, info, status_no_memory);
    pattern_to_band(s.a, s.a.k, hbw, s.K);
    pattern_to_band(s.a, s.a.m, hbw, s.M);
    sparse_km_free(&s.a);
    const int32_t hbw_m = hbw > 1 && band_diagonal(s.M, n, hbw, s.M) == 1 ? 1 : hbw;
    int32_t status = status_converged;
    const int32_t nconv = solve_pencil(band_pencil(s.K, s.M, n, hbw, hbw_m), neig, opt, lambda,
                                       modes, info, &status);
    if (nconv == 0 && status != status_converged)
        return fail(s, info, status);
    release(s);
    return nconv;
}

/* The sparse route: CHOLMOD's analysis of K's pattern, a diagonal M
 * packed. */
int32_t solve_sparse(matrix_state &s, int32_t neig, const analysis_options &opt, double *lambda,
                     double *modes, analysis_info *info)
{
    if (info != nullptr)
        info->storage = storage_sparse;
    sparse_pack_diagonal(&s.a);
    s.factor = sparse_analyse(k_view(s.a));
    if (s.factor == nullptr)
        return fail(s, info, status_no_memory);
    if (info != nullptr)
        info->factor_entries = sparse_factor_entries(s.factor);
    int32_t status = status_converged;
    const int32_t nconv =
        solve_pencil(sparse_pencil(s.a, s.factor), neig, opt, lambda, modes, info, &status);
    if (nconv == 0 && status != status_converged)
        return fail(s, info, status);
    release(s);
    return nconv;
}

} // namespace

int32_t matrix_analysis(int32_t neig, const csc_view &K, const csc_view &M, double *lambda,
                        double *modes, const analysis_options &opt, analysis_info *info)
{
    if (info != nullptr)
        start_info(info, K.n <= INT32_MAX ? static_cast<int32_t>(K.n) : 0, opt.tolerance);
    matrix_state s;
    /* The solvers count rows in 32 bits. */
    if (K.n > INT32_MAX || !union_pattern(K, M, &s.a))
        return fail(s, info, status_no_memory);
    if (interrupt_requested())
        return fail(s, info, status_interrupted);
    analysis_options run = opt;
    run.method = method_lanczos;
    const bool band =
        opt.storage == storage_band || (opt.storage == storage_auto && !sparse_available());
    return band ? solve_band(s, neig, run, lambda, modes, info)
                : solve_sparse(s, neig, run, lambda, modes, info);
}

} // namespace torvak
