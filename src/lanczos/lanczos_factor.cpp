/* The factor of K inside block_lanczos, in either storage: the band
 * Cholesky in L.U (and the band Sturm count, which works in its place), or
 * CHOLMOD's factor behind L.P.factor (and the sparse count, which leaves it
 * alone). CHOLMOD's calls cannot be interrupted: the poll is asked after
 * each of them. */
#include <cstring>

#include "base/base.h"
#include "block_work.h"

namespace torvak {

// A kernel that returns 0 because the poll said stop leaves L.cause at solver_done, so an unset
// cause is read as an interruption here; a cause recorded earlier wins.
int32_t stop_cause(const lanczos_work &L)
{
    return L.cause != solver_done ? L.cause : solver_interrupted;
}

/* The LDLᵀ of K − σ·M for a shifted run, in either storage. */
bool shifted_factorise(lanczos_work &L, band_refusal *refusal)
{
    // With sparse storage a negative result means memory failed, 1 a usable factor, and the
    // remaining case a refused pivot or a stop, told apart at the end.
    int32_t got = 0;
    if (L.P.sparse != nullptr) {
        int64_t row = -1, negatives = 0;
        double pivot = 0.0;
        const csc_view m = m_view(*L.P.sparse);
        got = sparse_factorise_shifted(L.P.factor, k_view(*L.P.sparse), &m, L.sigma, L.tiny,
                                       &negatives, &row, &pivot);
        if (got < 0) {
            L.cause = solver_no_memory;
            return false;
        }
        // The count of negative pivots is kept only with a complete factor, since the later Sturm
        // check measures against L.base.
        if (got == 1)
            L.base = static_cast<int32_t>(negatives);
        else
            *refusal = {static_cast<int32_t>(row), pivot};
    } else {
        got = band_shifted_factor(L.P.K, L.P.M, L.n, L.P.hbw, L.P.hbw_m, L.sigma, L.tiny, L.U,
                                  &L.base, refusal);
    }
    if (got == 1 && L.positive && L.base > 0) {
        /* K − σ·M at σ < 0 must be positive definite: a negative pivot
         * means K is not positive semi-definite. */
        int64_t row = -1;
        double pivot = 0.0;
        if (L.P.sparse != nullptr) {
            sparse_first_negative(L.P.factor, &row, &pivot);
        } else {
            // Each band row starts with its diagonal, so D of row i lies at i·hbw (row 3 with hbw
            // 5: entry 15). The loop ends at the first negative one.
            for (int64_t i = 0; i < L.n && row < 0; i++)
                if (L.U[i * L.P.hbw] < 0.0) {
                    row = i;
                    pivot = L.U[i * L.P.hbw];
                }
        }
        *refusal = {static_cast<int32_t>(row), pivot};
        L.cause = solver_refused;
        return false;
    }
    // A finished factor is still given up when the poll says stop, as CHOLMOD could not be
    // interrupted on the way.
    if (got == 1 && !interrupt_requested()) {
        L.factored = true;
        return true;
    }
    // Reaching this with got 1 can only mean that the poll said stop. A row still at −1 means that
    // no pivot was refused, and a latched interrupt outranks any row reported.
    L.cause = got == 1 || refusal->row < 0 || interrupt_latched() ? solver_interrupted
                                                                  : solver_refused;
    return false;
}

// Leaves either L.factored set, or false with the reason in L.cause. The row starts at −1 so that
// a stop can be told from a refusal at row 0.
bool lanczos_factorise(lanczos_work &L, band_refusal *refusal)
{
    *refusal = {-1, 0.0};
    if (L.ldl)
        return shifted_factorise(L, refusal);
    if (L.P.sparse != nullptr) {
        int64_t row = -1;
        double pivot = 0.0;
        const int32_t got =
            sparse_factorise(L.P.factor, k_view(*L.P.sparse), pivot_ratio, &row, &pivot);
        if (got < 0) {
            L.cause = solver_no_memory;
            return false;
        }
        // The sparse factorisation returns 0 for a stop as well as for a bad pivot, so the latch
        // is asked first; otherwise an interruption would be reported as a refusal of K.
        if (got == 0 && interrupt_latched()) {
            L.cause = solver_interrupted;
            return false;
        }
        if (got == 0) {
            *refusal = {static_cast<int32_t>(row), pivot};
            L.cause = solver_refused;
            return false;
        }
        if (interrupt_requested()) {
            L.cause = solver_interrupted;
            return false;
        }
        L.factored = true;
        return true;
    }
    // The Cholesky runs in place and K is read only, hence the copy. The product is taken in 64
    // bits: n = 100000 with hbw = 30000 gives 3·10⁹ entries, beyond a 32-bit integer.
    std::memcpy(L.U, L.P.K,
                static_cast<size_t>(static_cast<int64_t>(L.n) * L.P.hbw) * sizeof(double));
    if (band_cholesky(L.U, L.n, L.P.hbw, pivot_ratio, L.team, refusal) == 1) {
        L.factored = true;
        return true;
    }
    L.cause = refusal->row < 0 ? solver_interrupted : solver_refused;
    return false;
}

// Solves with whichever factor lanczos_factorise left, so the branches must follow the same order
// of tests as there. On a stop it returns false without a cause, which stop_cause then supplies.
bool lanczos_solve(lanczos_work &L, const double *B, double *X, int32_t w)
{
    if (L.P.sparse == nullptr && L.ldl)
        return band_ldl_solve(L.U, B, X, L.n, L.P.hbw, w, &L.work) != 0;
    if (L.P.sparse == nullptr)
        return band_substitute(L.U, B, X, L.n, L.P.hbw, w, L.team, &L.work) != 0;
    if (sparse_solve(L.P.factor, B, X, w, &L.work))
        return true;
    // Without a latched interrupt, a failed sparse solve is put down to memory.
    if (!interrupt_latched())
        L.cause = solver_no_memory;
    return false;
}

// Returns 1 with the count, 0 when a pivot was too small, or −1 with L.cause set. After 0 the
// cause is untouched, so the caller can try another σ.
int32_t lanczos_count(lanczos_work &L, double sigma, double tiny, int32_t *count)
{
    if (L.P.sparse == nullptr) {
        // The count uses L.U as its work space and destroys the band factor, so the flag is
        // cleared first; a band solve after this needs lanczos_factorise again. The sparse branch
        // keeps its factor and the flag.
        L.factored = false;
        if (band_inertia(L.P.K, L.P.M, L.n, L.P.hbw, L.P.hbw_m, sigma, L.U, count, tiny))
            return 1;
        if (interrupt_latched()) {
            L.cause = solver_interrupted;
            return -1;
        }
        return 0;
    }
    int64_t negatives = 0;
    const int32_t got = sparse_inertia(L.P.factor, k_view(*L.P.sparse), m_view(*L.P.sparse),
                                       sigma, tiny, &negatives);
    if (got < 0 || interrupt_requested()) {
        L.cause = got < 0 ? solver_no_memory : solver_interrupted;
        return -1;
    }
    // The caller's count is written only when it can be trusted.
    if (got == 1)
        *count = static_cast<int32_t>(negatives);
    return got;
}

} // namespace torvak
