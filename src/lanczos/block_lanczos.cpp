/* Lowest eigenpairs of K·x = λ·M·x by shift-invert block Lanczos with full
 * M-reorthogonalisation, thick restart and a Sturm sequence check.
 *   K, M       band matrices of order n, half bandwidths hbw and hbw_m ≤ hbw
 *              (1: M diagonal), read only; K is factorised once in a private
 *              copy
 *   neig       wanted eigenpairs
 *   steps      in: step limit; out: block steps, negated at the limit
 *   tolerance  residual bound of a settled Ritz pair, relative to θ
 *   threads    threads of the band kernels (0: automatic)
 *   nconv, lambda, modes   out: the pairs, λ ascending, unit-length modes
 *                          in a block of stride nconv
 *   why        out: the refusal, the Sturm count and shift, the pairs held
 *              back; the result is the solver_cause
 *   settings   block width, basis limit and start block (NULL: defaults)
 *
 * The operator is A = K⁻¹·M, self-adjoint in the M-inner product, whose
 * largest eigenvalues θ = 1/λ belong to the lowest λ. The basis V is kept
 * M-orthonormal: each step applies A to the newest block, removes the
 * components along all of V twice (the coefficients are the new columns of
 * the projected matrix H = Vᵀ·M·A·V), and M-orthonormalises what remains
 * column by column, which gives the coupling R to the next block. A column
 * that vanishes there (the Krylov space has run out in its direction) is
 * dropped. The Ritz pairs of H (LAPACK) settle when ‖R·s‖, s's part in the
 * newest block, is below tolerance·θ. That bound is cheap but holds only
 * for an M-orthonormal basis of true directions, so a settled pair (λ, y),
 * λ = 1/θ, y = V·s, is returned only when its explicit backward error
 *   ‖K·y − λ·M·y‖ / ((‖K‖₁ + λ·‖M‖₁)·‖y‖) ≤ tolerance
 * holds too (pair_residuals), and with it those of all lower pairs; the
 * iteration goes on while it does not, for a few Rayleigh–Ritz solutions
 * at most at which the bound settled the target (held_back_settles), and
 * why->rejected counts the settled pairs left out. The Ritz pairs are
 * computed only when the basis is full (and when it has run out, or at the
 * step limit); then the leading Ritz vectors, the pairs to settle and a
 * block beyond them, at least all settled ones, are kept, H becomes their
 * diagonal of θ, and the newest block continues the basis (thick
 * restart).
 *
 * M may be singular: the start block is A applied to fixed pseudo-random
 * vectors, so the basis lies in A's range and M's null space (λ = ∞, θ = 0)
 * never yields a pair; θ ≤ 0 is never returned.
 *
 * Once one pair more than wanted has settled (or none more exists), σ is
 * put between the last returned λ and the next one (above each returned λ
 * by more than its spread, how far it may lie from its eigenvalue), and the
 * negative pivots of K − σ·M must equal the number of settled λ below σ.
 * If more are below, a mode was missed: a fresh start block joins the
 * basis and the iteration goes on for the missing count, at most
 * sturm_rounds times. A pivot too small to trust moves σ up a little.
 *
 * The call runs in phases, one routine each: start (sizes, the one
 * allocation, the factor of K, the first block), the block step
 * (block_step.cpp: operator, orthogonalisation, coupling), settle (Ritz
 * values, the settled run, its explicit residuals), thick restart, the
 * Sturm round (the check, and the refill after a missed mode), and the
 * result.
 *
 * Every value is computed by the caller's thread in a fixed order, apart
 * from the band kernels and the basis products, which run on the thread
 * team and whose values do not depend on it: the bits are the same for
 * every thread count.
 *
 * The interrupt poll is asked after every block step, inside the
 * factorisation and the Sturm count, and through the meter L.work every
 * interrupt_work multiply-adds inside the band kernels, the basis products
 * (coefficients, subtraction, Ritz vectors and the restart) and the
 * explicit residuals, always on the caller's thread; a stop anywhere ends
 * the call with solver_interrupted. The projected problem is asked
 * between its LAPACK steps (symmetric_eigen.cpp). */
#include "lanczos.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "base/base.h"
#include "block_work.h"

namespace torvak {

namespace {

/* Rounds of a fresh block after a Sturm count that found a mode missed */
constexpr int32_t sturm_rounds = 4;
/* Rayleigh–Ritz solutions the iteration goes on for, in all, at which the
 * coupling bound settles the target but an explicit residual misses the
 * tolerance: a few refine a Ritz vector the bound took too early; when
 * rounding of an operator many decades wide holds the residual up, more
 * steps do not help (the bound then comes and goes from one restart to the
 * next, so the count is not reset), and the pairs that hold are returned. */
constexpr int32_t held_back_settles = 8;
/* The default block has a vector per wanted pair, at least two, so that
 * both vectors of a double eigenvalue can enter together, and at most
 * eight, which bounds the work of one step. A factor of fewer than
 * cached_factor entries stays in cache, where a solve costs little beside
 * the basis work: two vectors then, which settle a pair in the fewest
 * operator applications and the smallest basis (the bench models: 1.3-3x
 * faster than eight). A larger factor is streamed from memory once per
 * block solve, which a wide block shares among its vectors (80 000 DOFs,
 * sparse: 1.8 s with eight against 3.3 s with two). */
constexpr int32_t least_default_block = 2;
constexpr int32_t widest_default_block = 8;
constexpr int64_t cached_factor = int64_t(1) << 20;
/* The default basis: two columns per pair the run must settle (the wanted
 * ones and the one beyond) and two blocks more. A thick restart keeps the
 * pairs to settle and restart_blocks_beyond blocks, so that about half the
 * basis is new between restarts: the work of a restart and of the Ritz
 * problem, which is solved only when the basis is full, is spread over
 * many steps, and the pairs just beyond the target converge alongside */
constexpr int32_t basis_columns_per_pair = 2;
constexpr int32_t basis_spare_blocks = 2;
constexpr int32_t restart_blocks_beyond = 1;
/* Least basis: for a few wanted pairs, the Krylov space still grows a few
 * blocks deep before the first restart */
constexpr int32_t least_basis = 20;
/* Blocks of room a thick restart leaves beyond the vectors it keeps: the
 * block that goes on and the one after it */
constexpr int32_t restart_room = 2;
/* σ above the last returned λ, relative to it: far beyond the error of a
 * settled λ, yet below all but the closest next eigenvalue. A settled λ
 * of an ill-conditioned pencil can lie several tolerances from its
 * eigenvalue (its backward error times the condition): σ keeps at least
 * sigma_tolerance_gaps tolerances from it too. Halfway to a next settled
 * λ only where that keeps the gap from both; a nearer one is taken as the
 * same cluster, which the count below σ then holds whole. */
constexpr double sigma_gap = 1e-6;
constexpr double sigma_tolerance_gaps = 10.0;
/* Halfway to a farther next λ, σ stays at most this far above the last λ,
 * relative: a count far above the returned pairs would ask about
 * eigenvalues the run has not settled */
constexpr double sigma_widest_gap = 1e-3;
/* Counts at most; each one whose pivot was too small to trust moves σ up
 * by sigma_nudge, relative: a pivot that small means σ lies on an
 * eigenvalue to rounding, which a nudge leaves behind, and all nudges
 * together stay within sigma_gap */
constexpr int32_t sigma_attempts = 6;
constexpr double sigma_nudge = 1e-7;
/* The work of the Ritz vectors: basis_combine takes 4·q doubles a part */
constexpr int64_t combine_rows = 4 * basis_parts;
/* One vector's products: n doubles of M·z (block_step.cpp) or 2·n for
 * pair_residuals, in 3·n */
constexpr int64_t vector_rows = 3;
/* The first state of the start vectors' generator: 2⁶⁴/φ, fixed, so that
 * every run starts from the same block */
constexpr uint64_t random_seed = 0x9E3779B97F4A7C15ULL;

/* Vectors per block: the caller's, else one per wanted pair between
 * least_default_block and widest_default_block, least_default_block for a
 * factor (factor_entries) below cached_factor unless that block would
 * span all n; at most n and max_block. */
int32_t block_width(const lanczos_settings &set, int32_t want, int32_t n,
                    int64_t factor_entries)
{
    int32_t b = want < least_default_block ? least_default_block : want;
    if (b > widest_default_block)
        b = widest_default_block;
    if (factor_entries < cached_factor && b < n) /* one step spans no more */
        b = least_default_block;
    if (set.block > 0)
        b = set.block;
    if (b > n)
        b = n;
    if (b > max_block)
        b = max_block;
    return b;
}

/* Columns of the basis before a thick restart: the caller's, else
 * basis_columns_per_pair per pair to settle and basis_spare_blocks
 * blocks, at least least_basis; at least room for the pairs to settle and
 * restart_room blocks beyond them, at most n. */
int32_t basis_limit(const lanczos_settings &set, int32_t want, int32_t b, int32_t n)
{
    int32_t kmax = set.basis > 0 ? set.basis
                                 : basis_columns_per_pair * (want + 1) + basis_spare_blocks * b;
    if (set.basis == 0 && kmax < least_basis)
        kmax = least_basis;
    if (kmax < want + 1 + restart_room * b)
        kmax = want + 1 + restart_room * b;
    if (kmax > n)
        kmax = n;
    return kmax;
}

/* Carves every array of L from one zero-filled block: the factor, the
 * basis, the work blocks, the projected problem, the residuals, the rows of
 * the Ritz vectors and one vector's products. Returns false when memory
 * fails. */
bool allocate(lanczos_work &L)
{
    const int32_t n = L.n, b = L.b, kmax = L.kmax;
    const int64_t usize = L.P.sparse != nullptr ? 0 : static_cast<int64_t>(n) * L.P.hbw;
    const int64_t vsize = static_cast<int64_t>(n) * kmax;
    const int64_t bsize = static_cast<int64_t>(n) * b;
    const int64_t hsize = static_cast<int64_t>(kmax) * kmax;
    /* The coefficients serve the basis and the locked vectors. */
    const int64_t csize = static_cast<int64_t>(kmax > L.nlock ? kmax : L.nlock) * b;
    const int64_t total = usize + vsize + 3 * bsize + 3 * hsize + 3 * kmax + 2 * csize +
                          static_cast<int64_t>(b) * b + combine_rows * kmax + vector_rows * n;
    L.block = static_cast<double *>(zero_alloc(total, sizeof(double)));
    if (L.block == nullptr)
        return false;
    double *p = L.block;
    auto take = [&p](int64_t count) {
        double *part = p;
        p += count;
        return part;
    };
    L.U = take(usize);
    L.V = take(vsize);
    L.X = take(bsize);
    L.Z = take(bsize);
    L.MZ = take(bsize);
    L.H = take(hsize);
    L.S = take(hsize);
    L.theta = take(kmax);
    L.residual = take(kmax);
    L.spread = take(kmax);
    L.C = take(csize);
    L.CT = take(csize);
    L.ST = take(hsize);
    L.R = take(static_cast<int64_t>(b) * b);
    L.row = take(combine_rows * kmax);
    L.y = take(vector_rows * n);
    return true;
}

/* The outcome of a call that ends as planned, before anything is counted. */
void clear_outcome(lanczos_outcome *why)
{
    why->refusal = {-1, 0.0};
    why->sturm = -1;
    why->sturm_ok = 0;
    why->sigma = 0.0;
    why->rejected = 0;
    why->below = 0;
    why->threads = 0;
    why->base = 0;
    why->next = NAN;
    why->beyond = NAN;
}

/* Stops the team, frees the block and returns cause (a solver_cause). */
int32_t release(lanczos_work &L, int32_t cause)
{
    thread_team_stop(L.team);
    zero_free(L.block);
    return cause;
}

/* Start: the sizes, the one allocation, the thread team, the factor of K
 * and the first block (from set.start, or pseudo-random) as V's first
 * columns.
 *   P, threads, set   as block_lanczos; want: the wanted pairs
 * Returns solver_done, or the cause of a failure with everything
 * released. */
int32_t start(lanczos_work &L, const km_pencil &P, const lanczos_shift &shift, int32_t want,
              int32_t threads, const lanczos_settings &set, lanczos_outcome *why)
{
    const int32_t n = P.n;
    L.n = n;
    L.P = P;
    L.sigma = shift.sigma;
    L.ldl = shift.sigma != 0.0;
    L.tiny = shift.tiny;
    L.positive = shift.positive != 0;
    L.nearest = shift.nearest != 0;
    L.band_check = shift.nearest != 0 || shift.band_check != 0;
    L.Y = shift.nlock > 0 ? shift.locked : nullptr;
    L.nlock = shift.nlock > 0 ? shift.nlock : 0;
    L.seed = random_seed;
    /* With DOFs without mass the narrow block is not taken (see
     * cached_factor): its many restarts leave rounding in M's null space
     * of the kept Ritz vectors, which no M-norm sees and the explicit
     * residuals then refuse. */
    const int64_t factor =
        pencil_mass_count(P) < n ? cached_factor : static_cast<int64_t>(n) * pencil_width(P);
    L.b = block_width(set, want, n, factor);
    L.kmax = basis_limit(set, want, L.b, n);
    if (!allocate(L))
        return solver_no_memory;
    double norm_k = 0.0, norm_m = 0.0;
    pencil_norms(P, &norm_k, &norm_m, L.y);
    L.mass_floor = DBL_EPSILON * norm_m;
    L.team = solver_team(threads, n, pencil_width(P), P.sparse != nullptr ? 1 : P.hbw_m, L.b);
    why->threads = thread_team_size(L.team);
    if (shift.reuse != 0 && P.sparse != nullptr) {
        /* The previous run left the factor of K − σ·M at this σ. */
        why->refusal = {-1, 0.0};
        L.factored = true;
        L.base = shift.reuse_base;
    } else if (!lanczos_factorise(L, &why->refusal)) {
        return release(L, L.cause);
    }
    why->base = L.base;
    /* The inertia count works on a copy of K − σ·M in the factor's place
     * once the basis is final; K itself stays untouched. */
    const int32_t w = lanczos_fresh_block(L, set.start);
    if (w == step_interrupted)
        return release(L, stop_cause(L));
    if (w == 0) /* A·x vanished for every start vector: M is zero. */
        return release(L, solver_vectors_lost);
    lanczos_append(L, w);
    return solver_done;
}

/* The count Ritz pairs (θ descending) reordered by |θ| descending, the
 * eigenvalues nearest σ first, on either side; equal magnitudes keep their
 * order. The pairs' vectors pass through ST. */
void by_magnitude(lanczos_work &L, int32_t count)
{
    const int32_t k = L.k;
    const int64_t kmax = L.kmax;
    /* Merge the positive run (descending) with the negative one read from
     * its end (most negative first). */
    int32_t p = 0, q = count - 1, out = 0;
    double *order = L.residual; /* kmax doubles, free until the residuals */
    while (p <= q) {
        const bool take_p =
            L.theta[p] > 0.0 && (L.theta[q] >= 0.0 || L.theta[p] >= -L.theta[q]);
        const int32_t from = take_p ? p++ : q--;
        order[out++] = from;
    }
    for (int32_t j = 0; j < count; j++) {
        const int32_t from = static_cast<int32_t>(order[j]);
        for (int32_t i = 0; i < k; i++)
            L.ST[j * kmax + i] = L.S[from * kmax + i];
        L.row[j] = L.theta[from];
    }
    for (int32_t j = 0; j < count; j++) {
        L.theta[j] = L.row[j];
        for (int32_t i = 0; i < k; i++)
            L.S[j * kmax + i] = L.ST[j * kmax + i];
    }
}

/* Rayleigh–Ritz on H[0:k, 0:k], k = L.k, for its count largest θ only
 * (no more are ever settled, kept or returned): θ descending into theta,
 * their vectors as the columns of S (leading dimension kmax). ST holds the
 * copy of H that LAPACK overwrites. Returns solver_done, solver_overflow
 * when H holds a number beyond the range of doubles (vectors of a pencil
 * scaled over hundreds of decades grow past it), solver_no_memory when
 * LAPACK fails, or solver_interrupted. */
int32_t ritz(lanczos_work &L, int32_t count)
{
    const int32_t k = L.k;
    const int64_t kmax = L.kmax;
    for (int32_t j = 0; j < k; j++)
        for (int32_t i = 0; i < k; i++) {
            L.ST[j * kmax + i] = L.H[j * kmax + i];
            if (!std::isfinite(L.H[j * kmax + i]))
                return solver_overflow;
        }
    const int32_t solved =
        symmetric_eigen_top(k, L.ST, L.kmax, count, L.theta, L.S, L.kmax, &L.work);
    if (solved != 1)
        return solved < 0 ? solver_interrupted : solver_no_memory;
    L.ritz_count = count;
    /* Reverse to descending order. */
    for (int32_t a = 0, z = count - 1; a < z; a++, z--) {
        double t = L.theta[a];
        L.theta[a] = L.theta[z];
        L.theta[z] = t;
        for (int32_t i = 0; i < k; i++) {
            t = L.S[a * kmax + i];
            L.S[a * kmax + i] = L.S[z * kmax + i];
            L.S[z * kmax + i] = t;
        }
    }
    if (L.nearest)
        by_magnitude(L, count);
    return solver_done;
}

/* Leading run of settled Ritz pairs: ‖R·s_last‖ ≤ tolerance·θ, where s_last
 * is the part of the pair's vector in the newest block (columns
 * last … last + w − 1) and R (wn × w) its coupling to the next block. */
int32_t settled_run(const lanczos_work &L, int32_t wn, double tolerance)
{
    const int32_t last = L.last, w = L.w;
    int32_t run = 0;
    for (int32_t i = 0; i < L.ritz_count; i++) {
        if (!(L.nearest ? L.theta[i] != 0.0 : L.theta[i] > 0.0))
            break;
        double bound = 0.0;
        for (int32_t q = 0; q < wn; q++) {
            double t = 0.0;
            for (int32_t j = 0; j < w; j++)
                t = t + L.R[q * w + j] * L.S[static_cast<int64_t>(i) * L.kmax + last + j];
            bound = bound + t * t;
        }
        if (!(std::sqrt(bound) <= tolerance * std::fabs(L.theta[i])))
            break;
        run = run + 1;
    }
    return run;
}

/* The first q Ritz vectors V·S[:, 0:q] into out (n rows of stride ldo,
 * which may be V itself): each entry summed over the L.k columns of V
 * ascending, the q entries of a row side by side (S transposed into ST,
 * k rows of q). Returns false when the poll said stop. */
bool ritz_rows(lanczos_work &L, int32_t q, double *out, int64_t ldo)
{
    const int32_t k = L.k;
    const int64_t kmax = L.kmax;
    for (int32_t j = 0; j < q; j++)
        for (int32_t i = 0; i < k; i++)
            L.ST[static_cast<int64_t>(i) * q + j] = L.S[j * kmax + i];
    return basis_combine(L.V, kmax, k, L.ST, q, L.n, out, ldo, L.row, &L.work, L.team) != 0;
}

/* Of the first `run` Ritz pairs, the leading ones whose explicit backward
 * error ‖K·y − λ·M·y‖ / ((‖K‖₁ + λ·‖M‖₁)·‖y‖) is at most tolerance
 * (pair_residuals; y = V·s, λ = 1/θ): the coupling bound behind `run`
 * holds only while the basis is M-orthonormal and its columns are more than
 * rounding, which this measure does not assume. Only the wanted pairs are
 * measured: when all of them hold, run is returned whole (the pair beyond
 * places σ only). A pair whose vector carries no mass beyond rounding
 * (mass_floor) holds neither: K and M share a null direction to rounding
 * there, along which any λ has a tiny residual. lambda and modes (room for
 * want pairs) serve as work,
 * L.residual receives the measures and L.spread how far each λ may lie
 * from its eigenvalue (error_spread). Returns step_interrupted when the poll
 * said stop. */
int32_t confirmed_run(lanczos_work &L, int32_t run, int32_t want, double tolerance,
                      double *lambda, double *modes)
{
    const int32_t q = run < want ? run : want;
    if (q < 1)
        return run;
    for (int32_t j = 0; j < q; j++)
        lambda[j] = L.sigma + 1.0 / L.theta[j];
    if (!ritz_rows(L, q, modes, q) ||
        !pencil_residuals(L.P, modes, q, lambda, q, L.residual, L.y, &L.work, L.spread))
        return step_interrupted;
    for (int32_t j = 0; j < q; j++) {
        double length = 0.0;
        for (int64_t r = 0; r < L.n; r++)
            length = length + modes[r * q + j] * modes[r * q + j];
        if (!(L.residual[j] <= tolerance) || !(length * L.mass_floor < 1.0))
            return j;
    }
    return run;
}

/* The Ritz pairs a settle computes: those to settle (target) and the
 * block a restart keeps beyond them, at most the basis. */
int32_t ritz_pairs(const lanczos_work &L, int32_t target)
{
    const int32_t q = target + restart_blocks_beyond * L.b;
    return q < L.k ? q : L.k;
}

/* Settle: the Ritz pairs of the basis and how many lead settled.
 *   wn          vectors the step kept; 0: nothing was left of Z, the basis
 *               is invariant, and every pair is settled by the coupling
 *               bound, which then is zero
 *   tolerance, want, lambda, modes   as block_lanczos (lambda and modes as
 *               work for the explicit residuals)
 *   target      pairs the run must settle
 *   at_limit    the step limit is reached
 *   settled     out: the leading pairs settled by the coupling bound, none
 *               with θ ≤ 0
 *   run         out: settled, cut to the pairs whose explicit residual
 *               holds when the run reaches target, when wn is 0 or at the
 *               limit (confirmed_run)
 * Returns solver_done, solver_overflow, solver_no_memory when LAPACK fails,
 * or solver_interrupted. */
int32_t settle(lanczos_work &L, int32_t wn, double tolerance, int32_t want, int32_t target,
               bool at_limit, double *lambda, double *modes, int32_t *settled, int32_t *run)
{
    /* Above a positive shift the eigenvalues below it give θ < 0: all of
     * them are computed, so that a restart can keep the extreme ones. */
    const int32_t count = L.sigma > 0.0 || L.nearest ? L.k : ritz_pairs(L, target);
    const int32_t solved = ritz(L, count);
    if (solved != solver_done)
        return solved;
    for (int32_t j = 0; j < L.kmax; j++)
        L.spread[j] = NAN;
    int32_t s = wn == 0 ? count : settled_run(L, wn, tolerance);
    while (s > 0 && !L.nearest && !(L.theta[s - 1] > 0.0))
        s = s - 1;
    *settled = s;
    *run = s;
    if (*run >= target || wn == 0 || at_limit)
        *run = confirmed_run(L, *run, want, tolerance, lambda, modes);
    return *run == step_interrupted ? solver_interrupted : solver_done;
}

/* Thick restart: the first q Ritz vectors become V's first q columns, H
 * their diagonal of θ and S the unit matrix (the Ritz vectors are now V's
 * columns themselves); the basis holds q columns, and the caller appends
 * the block that goes on. Returns false when the poll said stop (V is then
 * partly overwritten). */
bool restart(lanczos_work &L, int32_t q)
{
    if (!ritz_rows(L, q, L.V, L.kmax))
        return false;
    const int64_t kmax = L.kmax;
    for (int64_t e = 0; e < kmax * kmax; e++) {
        L.H[e] = 0.0;
        L.S[e] = 0.0;
    }
    for (int32_t i = 0; i < q; i++) {
        L.H[i * kmax + i] = L.theta[i];
        L.S[i * kmax + i] = 1.0;
    }
    L.k = q;
    return true;
}

/* Above a positive shift, the eigenvalues just below it give the operator
 * θ < 0 as large as the wanted ones: discarded at a restart, they would be
 * found again by the next steps and again and again crowd the basis. The
 * restart keeps, after its q leading Ritz vectors, those with θ < 0 whose
 * magnitude reaches the smallest kept θ (at most a block, within the room
 * of the basis), moved to the columns q … of S. Returns how many. */
int32_t keep_negative(lanczos_work &L, int32_t q)
{
    if (!(L.sigma > 0.0) || L.nearest || q < 1 || L.ritz_count < L.k)
        return 0;
    const int64_t kmax = L.kmax;
    int32_t p = 0;
    const int32_t room = L.kmax - restart_room * L.b - q;
    while (p < L.b && p < room && q + p < L.k - 1 - p && L.theta[L.k - 1 - p] < 0.0 &&
           -L.theta[L.k - 1 - p] >= L.theta[q - 1])
        p = p + 1;
    for (int32_t t = 0; t < p; t++) {
        const int32_t to = q + t, from = L.k - 1 - t;
        const double a = L.theta[to];
        L.theta[to] = L.theta[from];
        L.theta[from] = a;
        for (int32_t i = 0; i < L.k; i++) {
            const double v = L.S[to * kmax + i];
            L.S[to * kmax + i] = L.S[from * kmax + i];
            L.S[from * kmax + i] = v;
        }
    }
    return p;
}

/* How many vectors a thick restart keeps: the pairs to settle and a block
 * beyond them (restart_blocks_beyond), at most kmax − restart_room·b, but
 * never fewer than the settled ones (as many as leave room for one block),
 * at most the Ritz pairs computed and the basis. */
int32_t restart_size(const lanczos_work &L, int32_t settled, int32_t target)
{
    int32_t q = target + restart_blocks_beyond * L.b;
    if (q > L.kmax - restart_room * L.b)
        q = L.kmax - restart_room * L.b;
    if (q < settled)
        q = settled < L.kmax - L.b ? settled : L.kmax - L.b;
    if (q > L.ritz_count)
        q = L.ritz_count;
    if (q > L.k)
        q = L.k;
    return q > 1 ? q : 1;
}

/* The Sturm check of the run settled pairs, found of them wanted: σ
 * halfway to the next settled λ, at most sigma_widest_gap above λ_found,
 * or the larger of sigma_gap and sigma_tolerance_gaps·tolerance above
 * λ_found when there is none or it is nearer, and above each returned λ by
 * its spread (L.spread); the negative pivots of K − σ·M counted in
 * the factor's place (a pivot too small to trust moves σ up a little).
 * Returns 1 when the count equals the settled λ below σ, 0 when it is
 * larger or cannot be had (a mode was missed, or the count failed), −1
 * when interrupted or out of memory (L.cause says so). */
int32_t sturm_check(lanczos_work &L, const lanczos_shift &shift, int32_t run, int32_t found,
                    double tolerance, lanczos_outcome *why)
{
    if (L.band_check) {
        /* The band's count is given: the pairs found must be inside it. */
        int32_t inside = L.nlock;
        for (int32_t i = 0; i < found; i++) {
            const double l = L.sigma + 1.0 / L.theta[i];
            if (l >= shift.band_lo && l <= shift.band_hi)
                inside = inside + 1;
        }
        why->sturm = shift.band_count;
        why->below = inside;
        why->sigma = shift.band_hi;
        why->sturm_ok = inside == shift.band_count ? 1 : 0;
        return why->sturm_ok;
    }
    const double lp = L.sigma + 1.0 / L.theta[found - 1];
    const double gap = sigma_tolerance_gaps * tolerance > sigma_gap
                           ? sigma_tolerance_gaps * tolerance
                           : sigma_gap;
    double sigma = lp * (1.0 + gap);
    if (run > found) {
        const double next = L.sigma + 1.0 / L.theta[found];
        why->next = next;
        const double half = lp + 0.5 * (next - lp);
        if (half >= sigma)
            sigma = half < lp * (1.0 + sigma_widest_gap) ? half : lp * (1.0 + sigma_widest_gap);
    }
    /* A returned λ can lie far from its eigenvalue where its residual is
     * small beside ‖K‖₁ but its mode carries little mass: σ between the
     * two would count that eigenvalue as missing and the missing one as
     * found. σ stays clear of each returned λ by its spread. */
    for (int32_t i = 0; i < found; i++) {
        const double l = L.sigma + 1.0 / L.theta[i];
        const double clear = (l + L.spread[i]) * (1.0 + gap);
        if (std::isfinite(clear) && clear > sigma)
            sigma = clear;
    }
    if (!std::isnan(shift.check))
        sigma = shift.check;
    int32_t count = -1;
    if (!std::isnan(shift.check) && shift.check_count >= 0)
        count = shift.check_count; /* the caller's count at that σ */
    for (int attempt = 0; attempt < sigma_attempts && count < 0; attempt++) {
        const int32_t got = lanczos_count(L, sigma, shift.check_tiny, &count);
        if (got < 0)
            return -1;
        if (got == 0) {
            count = -1;
            sigma = sigma * (1.0 + sigma_nudge);
        }
    }
    /* Below σ: the settled λ, those below the shift and the locked ones. */
    int32_t below = L.base + L.nlock;
    for (int32_t i = 0; i < run; i++)
        if (L.sigma + 1.0 / L.theta[i] < sigma)
            below = below + 1;
    why->sturm = count;
    why->below = below;
    why->sigma = sigma;
    why->sturm_ok = count >= 0 && count == below ? 1 : 0;
    return why->sturm_ok;
}

/* The refill after a missed mode: K factorised again where the count
 * worked in the factor's place (band), the target raised to the count below σ and one (at most what
 * leaves restart_room blocks, at least want), the settled Ritz vectors kept
 * (their residuals are below the tolerance, and room for one block stays),
 * and a fresh block M-orthogonal to them in Z.
 *   settled, want   the settled and the wanted pairs
 *   target          in/out: pairs the run must settle
 *   why             the count in why->sturm
 * Returns the fresh vectors kept, or −1 when the factorisation failed or
 * the poll said stop (the cause in L.cause). */
int32_t refill(lanczos_work &L, int32_t settled, int32_t want, int32_t *target,
               lanczos_outcome *why)
{
    if (!L.factored && !lanczos_factorise(L, &why->refusal))
        return -1;
    const int32_t n = L.n, b = L.b, kmax = L.kmax;
    const int32_t missing = why->sturm - (L.band_check ? 0 : L.base) - L.nlock;
    *target = missing + 1 < n ? missing + 1 : n;
    if (*target > kmax - restart_room * b)
        *target = kmax - restart_room * b > want ? kmax - restart_room * b : want;
    if (*target < want)
        *target = want;
    int32_t kept = step_interrupted;
    if (restart(L, settled < kmax - b ? settled : kmax - b))
        kept = lanczos_fresh_block(L, nullptr);
    if (kept == step_interrupted)
        L.cause = stop_cause(L);
    return kept;
}

/* How a Sturm round ends. */
enum round_end {
    round_final,    /* the leading pairs, at most want, are the result */
    round_failed,   /* interrupted, or K refused again: the cause in L.cause */
    round_refilled, /* a fresh block in Z goes on */
};

/* Sturm round: the check of the run settled pairs, of which the first
 * found = min(run, want) are returned; when a mode was missed and fewer than
 * sturm_rounds rounds were had, the refill.
 *   run, settled, want   the confirmed, settled and wanted pairs
 *   tolerance            the run's, which spaces σ from a cluster
 *   rounds, target       in/out: the rounds so far, the pairs to settle
 *   wn                   out: the fresh vectors kept, when refilled
 *   why                  out: the count and its shift */
round_end sturm_round(lanczos_work &L, const lanczos_shift &shift, int32_t run, int32_t settled,
                      int32_t want, double tolerance, int32_t *rounds, int32_t *target,
                      int32_t *wn, lanczos_outcome *why)
{
    const int32_t found = run < want ? run : want;
    if (found < 1)
        return round_final;
    const int32_t verdict = sturm_check(L, shift, run, found, tolerance, why);
    if (verdict < 0)
        return round_failed;
    /* A count that could not be had (pivots too small at every σ tried)
     * tells nothing to go on for: the pairs stand unchecked. */
    if (verdict > 0 || *rounds >= sturm_rounds || why->sturm < 0)
        return round_final;
    *rounds = *rounds + 1;
    *wn = refill(L, settled, want, target, why);
    if (*wn < 0)
        return round_failed;
    return *wn == 0 ? round_final : round_refilled;
}

/* The pairs of a nearest run (λ, and the vectors in the block of stride
 * run) sorted by λ ascending, the basis V serving as the copy. */
void ascending(lanczos_work &L, int32_t run, double *lambda, double *modes)
{
    double *order = L.residual;
    for (int32_t j = 0; j < run; j++)
        order[j] = j;
    for (int32_t j = 1; j < run; j++)
        for (int32_t i = j; i > 0 && lambda[static_cast<int32_t>(order[i - 1])] >
                                         lambda[static_cast<int32_t>(order[i])];
             i--) {
            const double t = order[i];
            order[i] = order[i - 1];
            order[i - 1] = t;
        }
    const int64_t kmax = L.kmax;
    for (int64_t r = 0; r < L.n; r++)
        for (int32_t j = 0; j < run; j++)
            L.V[r * kmax + j] = modes[r * run + j];
    for (int32_t j = 0; j < run; j++)
        L.row[j] = lambda[static_cast<int32_t>(order[j])];
    for (int32_t j = 0; j < run; j++)
        lambda[j] = L.row[j];
    for (int64_t r = 0; r < L.n; r++)
        for (int32_t j = 0; j < run; j++)
            modes[r * run + j] = L.V[r * kmax + static_cast<int32_t>(order[j])];
}

/* The result: at most want pairs, λ = 1/θ ascending (θ descending), y = V·s
 * of unit length, into lambda and modes (stride the count); why->rejected
 * counts the settled pairs whose explicit residual left them out. Returns
 * the count, or step_interrupted when the poll said stop. */
int32_t deliver(lanczos_work &L, int32_t run, int32_t settled, int32_t want, double *lambda,
                double *modes, lanczos_outcome *why)
{
    if (run > want)
        run = want;
    if (settled > want)
        settled = want;
    why->rejected = settled > run ? settled - run : 0;
    if (L.ritz_count > run && L.theta[run] > 0.0)
        why->beyond = L.sigma + 1.0 / L.theta[run];
    for (int32_t j = 0; j < run; j++)
        lambda[j] = L.sigma + 1.0 / L.theta[j];
    if (!ritz_rows(L, run, modes, run))
        return step_interrupted;
    normalise_columns(modes, L.n, run);
    if (L.nearest)
        ascending(L, run, lambda, modes);
    return run;
}

} // namespace

/* After the start, each pass of the loop takes a block step and settles;
 * then the Sturm round once the target is settled (or held back, or the
 * space has run out), or the stop at the step limit, or a thick restart
 * when the next block would not fit; the pairs found are the result. */
int32_t block_lanczos(const double *K, const double *M, int32_t n, int32_t hbw, int32_t hbw_m,
                      int32_t neig, int32_t *steps, double tolerance, int32_t threads,
                      int32_t *nconv, double *lambda, double *modes, lanczos_outcome *why,
                      const lanczos_settings *settings)
{
    return block_lanczos(band_pencil(K, M, n, hbw, hbw_m), neig, steps, tolerance, threads,
                         nconv, lambda, modes, why, settings);
}

int32_t block_lanczos(const km_pencil &P, int32_t neig, int32_t *steps, double tolerance,
                      int32_t threads, int32_t *nconv, double *lambda, double *modes,
                      lanczos_outcome *why, const lanczos_settings *settings)
{
    const lanczos_shift plain = {0.0, nullptr, 0, NAN, sturm_tiny_pivot, sturm_tiny_pivot, 0};
    return shifted_lanczos(P, plain, neig, steps, tolerance, threads, nconv, lambda, modes, why,
                           settings);
}

int32_t shifted_lanczos(const km_pencil &P, const lanczos_shift &shift, int32_t neig,
                        int32_t *steps, double tolerance, int32_t threads, int32_t *nconv,
                        double *lambda, double *modes, lanczos_outcome *why,
                        const lanczos_settings *settings)
{
    const int32_t n = P.n;
    const lanczos_settings &set = settings != nullptr ? *settings : lanczos_defaults;
    clear_outcome(why);
    *nconv = 0;
    if (n < 1)
        return solver_no_rows;
    const int32_t want = neig < n ? neig : n;
    if (want < 1)
        return solver_vectors_lost;
    lanczos_work L = {};
    const int32_t started = start(L, P, shift, want, threads, set, why);
    if (started != solver_done)
        return started;

    const int32_t limit = *steps;
    int32_t taken = 0;
    /* One beyond, for σ; not when the check's count at a given σ is
     * known. A run checked by a band's count still settles one beyond:
     * with none, the last pairs settle on the coupling bound just at the
     * tolerance, where the explicit residuals can stay above it. */
    const bool given = (!std::isnan(shift.check) && shift.check_count >= 0) || shift.top != 0;
    int32_t target = want < n && !given ? want + 1 : want;
    int32_t run = 0, settled = 0, held_back = 0, rounds = 0;
    bool stopped = false;
    for (;;) {
        int32_t wn = lanczos_step(L);
        taken = taken + 1;
        if (wn == step_interrupted || interrupt_requested())
            return release(L, stop_cause(L));
        const bool at_limit = limit > 0 && taken > limit;
        /* The Ritz problem is solved when the basis is full, when it has
         * run out (wn 0) and at the step limit: in between, the block
         * steps only grow the basis. */
        if (wn > 0 && !at_limit && L.k + wn <= L.kmax) {
            lanczos_append(L, wn);
            continue;
        }
        const int32_t settling =
            settle(L, wn, tolerance, want, target, at_limit, lambda, modes, &settled, &run);
        if (settling != solver_done)
            return release(L, settling == solver_interrupted ? stop_cause(L) : settling);

        /* Held back too often: the pairs that hold are the result, but
         * only from a settle that measured them (the target settled), never
         * the bound's run of one that did not. */
        held_back = settled >= target && run < target ? held_back + 1 : held_back;
        bool check = run >= target || (held_back > held_back_settles && settled >= target);
        if (!check && wn == 0) {
            /* Invariant below the target: go on from a fresh direction, if
             * A's range has one left. */
            wn = lanczos_fresh_block(L, nullptr);
            if (wn == step_interrupted)
                return release(L, stop_cause(L));
            check = wn == 0 || L.k + wn > L.kmax;
        }
        if (check) {
            const round_end end = sturm_round(L, shift, run, settled, want, tolerance, &rounds,
                                              &target, &wn, why);
            if (end == round_failed)
                return release(L, L.cause);
            if (end == round_final)
                break;
        } else if (at_limit) {
            stopped = true;
            break;
        } else if (L.k + wn > L.kmax) {
            /* Thick restart: the leading Ritz vectors, then Z goes on. */
            const int32_t q = restart_size(L, settled, target);
            if (!restart(L, q + keep_negative(L, q)))
                return release(L, stop_cause(L));
        }
        lanczos_append(L, wn);
    }
    const int32_t delivered = deliver(L, run, settled, want, lambda, modes, why);
    if (delivered == step_interrupted)
        return release(L, stop_cause(L));
    *nconv = delivered;
    *steps = stopped ? -taken : taken;
    return release(L, solver_done);
}

} // namespace torvak
