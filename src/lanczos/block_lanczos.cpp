/* Lowest eigenpairs of K·x = λ·M·x by shift-invert block Lanczos with full
 * M-reorthogonalisation, thick restart and a Sturm sequence check.
 *   K, M       band matrices of order n, half bandwidth hbw, read only; K is
 *              factorised once in a private copy
 *   neig       wanted eigenpairs
 *   steps      in: step limit; out: block steps, negated at the limit
 *   tolerance  residual bound of a settled Ritz pair, relative to θ
 *   threads    threads of the band kernels (0: automatic)
 *   nconv, lambda, modes   out: the pairs, λ ascending, unit-length modes
 *                          in a block of stride nconv
 *   why        out: cause, Sturm count and shift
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
 * iteration goes on while it does not, a few steps at most once the bound
 * has settled the target (held_back_steps), and why->rejected counts the
 * settled pairs left out. When V would outgrow its limit, the leading Ritz
 * vectors, at least all settled ones, are kept, H becomes their diagonal of
 * θ, and the newest block continues the basis (thick restart).
 *
 * M may be singular: the start block is A applied to fixed pseudo-random
 * vectors, so the basis lies in A's range and M's null space (λ = ∞, θ = 0)
 * never yields a pair; θ ≤ 0 is never returned.
 *
 * Once one pair more than wanted has settled (or none more exists), σ is
 * put between the last returned λ and the next one, and the negative pivots
 * of K − σ·M must equal the number of settled λ below σ. If more are below,
 * a mode was missed: a fresh start block joins the basis and the iteration
 * goes on for the missing count, at most sturm_rounds times. A pivot too
 * small to trust moves σ up a little.
 *
 * Every value is computed by the caller's thread in a fixed order, apart
 * from the band kernels, whose values do not depend on the team: the bits
 * are the same for every thread count. */
#include "lanczos.h"

#include <cmath>
#include <cstring>

#include "base/base.h"

namespace {

constexpr int32_t sturm_rounds = 4;
/* Steps the iteration goes on while the coupling bound settles the target
 * but an explicit residual misses the tolerance: a few refine a Ritz vector
 * the bound took too early; when rounding of an operator many decades wide
 * holds the residual up, more steps do not help, and the pairs that hold are
 * returned. */
constexpr int32_t held_back_steps = 8;
/* M-norm left of a new vector A·v, relative to the M-norm of A·v before the
 * orthogonalisation, at or below which it is rounding and dropped */
constexpr double dropped_column = 1e-10;
/* Full passes against the basis at most */
constexpr int32_t orthogonal_passes = 3;

/* Fixed pseudo-random values in (−1, 1), the same on every platform. */
double next_random(uint64_t *state)
{
    *state = *state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(static_cast<int64_t>(*state >> 11) - (int64_t(1) << 52)) /
           static_cast<double>(int64_t(1) << 52);
}

struct lanczos_work {
    int32_t n, hbw, b, kmax;
    const double *M;
    double *U;     /* factor of K */
    double *V;     /* basis, n rows of stride kmax */
    double *X;     /* block of the operator: n·b */
    double *Z;     /* new block: n·b */
    double *MZ;    /* M·Z: n·b */
    double *H;     /* projected matrix, kmax × kmax column-major */
    double *S;     /* its eigenvectors, kmax × kmax */
    double *theta; /* its eigenvalues, kmax */
    double *C;     /* coefficients, kmax × b */
    double *CT;    /* C transposed */
    double *ST;    /* S transposed, for the Ritz vectors */
    double *R;     /* coupling to the next block, b × b */
    double *y;     /* one vector's products: 3·n */
    thread_team *team;
    uint64_t seed;
};

/* Z = A·X for w vectors of X (stride w): X ← M·X, then Z = K⁻¹·X. */
void apply_operator(lanczos_work &L, int32_t w)
{
    band_block_product(L.M, L.X, L.MZ, L.n, L.hbw, w, L.team);
    band_substitute(L.U, L.MZ, L.Z, L.n, L.hbw, w, L.team);
}

/* MZ = M·Z for the w vectors of Z (stride w), and their squared M-norms
 * into norms, each summed over the rows in order. The products are formed
 * afresh, never carried through a subtraction: where most of a vector
 * cancels, a carried M·Z keeps the rounding of what cancelled. */
void measure(lanczos_work &L, int32_t w, double *norms)
{
    const int64_t n = L.n;
    band_block_product(L.M, L.Z, L.MZ, L.n, L.hbw, w, L.team);
    for (int32_t j = 0; j < w; j++)
        norms[j] = 0.0;
    for (int64_t r = 0; r < n; r++)
        for (int32_t j = 0; j < w; j++)
            norms[j] = norms[j] + L.MZ[r * w + j] * L.Z[r * w + j];
}

/* Z = Z − V·C over the columns c0 … k − 1 of V, C = Vᵀ·MZ from the measured
 * MZ; the coefficients are added into H[c0:k, col : col + w] when col >= 0. */
void project(lanczos_work &L, int32_t c0, int32_t k, int32_t w, int32_t col)
{
    const int64_t n = L.n, kmax = L.kmax;
    const int32_t span = k - c0;
    basis_coefficients(L.V + c0, kmax, span, L.MZ, w, n, L.C);
    for (int32_t j = 0; j < w; j++)
        for (int32_t i = 0; i < span; i++)
            L.CT[static_cast<int64_t>(i) * w + j] = L.C[static_cast<int64_t>(j) * span + i];
    basis_subtract(L.V + c0, kmax, span, L.CT, w, n, L.Z);
    if (col >= 0)
        for (int32_t j = 0; j < w; j++)
            for (int32_t i = 0; i < span; i++)
                L.H[static_cast<int64_t>(col + j) * kmax + c0 + i] +=
                    L.C[static_cast<int64_t>(j) * span + i];
}

/* Whether some vector kept at most half its squared M-norm, where rounding
 * can have left components along V that another pass removes. */
bool lost_half(const double *before, const double *after, int32_t w)
{
    for (int32_t j = 0; j < w; j++)
        if (!(after[j] > 0.5 * before[j]))
            return true;
    return false;
}

/* Removes from the w vectors of Z (stride w) their M-components along the
 * k columns of V; the coefficients are added into column block
 * H[0:k, col : col + w] when col >= 0. Against the newest columns first
 * (the three-term recurrence of the blocks), then against all of V, again
 * while a pass took more than half of some vector (twice is enough, a third
 * pass is allowed for the cancellation of an operator many decades wide).
 * first receives the squared M-norms of the w vectors on entry, the scale
 * of the operator applied to each, against which orthonormalise_block
 * tells rounding from a direction; M·Z is left measured in MZ. */
void orthogonalise(lanczos_work &L, int32_t k, int32_t w, int32_t col, double *first)
{
    double before[64], after[64];
    measure(L, w, first);
    if (k < 1)
        return;
    const int32_t local = col >= 0 ? (col - L.b > 0 ? col - L.b : 0) : k;
    if (local > 0 && local < k) {
        project(L, local, k, w, col);
        measure(L, w, before);
    } else {
        for (int32_t j = 0; j < w; j++)
            before[j] = first[j];
    }
    for (int32_t pass = 0; pass < orthogonal_passes; pass++) {
        project(L, 0, k, w, col);
        measure(L, w, after);
        if (!lost_half(before, after, w))
            break;
        for (int32_t j = 0; j < w; j++)
            before[j] = after[j];
    }
}

/* The M-products of vector j of Z (stride w) afresh into its column of MZ,
 * and its squared M-norm. y: n doubles. */
double remeasure(lanczos_work &L, int32_t w, int32_t j)
{
    const int64_t n = L.n;
    band_vector_product(L.M, L.Z, L.y, L.n, L.hbw, w, j, L.team);
    double norm = 0.0;
    for (int64_t r = 0; r < n; r++) {
        L.MZ[r * w + j] = L.y[r];
        norm = norm + L.y[r] * L.Z[r * w + j];
    }
    return norm;
}

/* Subtracts from vector j of Z its M-components along the kept vectors
 * index[0 … kept − 1] (M·Z carried along), adding the coefficients into
 * column j of R. */
void subtract_kept(lanczos_work &L, int32_t w, int32_t j, const int32_t *index, int32_t kept)
{
    const int64_t n = L.n;
    for (int32_t q = 0; q < kept; q++) {
        const int32_t i = index[q];
        double c = 0.0;
        for (int64_t r = 0; r < n; r++)
            c = c + L.Z[r * w + i] * L.MZ[r * w + j];
        L.R[q * w + j] += c;
        for (int64_t r = 0; r < n; r++) {
            L.Z[r * w + j] = L.Z[r * w + j] - c * L.Z[r * w + i];
            L.MZ[r * w + j] = L.MZ[r * w + j] - c * L.MZ[r * w + i];
        }
    }
}

/* M-orthonormalises the w vectors of Z (stride w) one after the other,
 * twice where the first pass took more than half of a vector; R (w × w,
 * row q for kept vector q) receives the coefficients so that
 * Z_before = Z_after·R over the kept vectors. A vector left with at most
 * dropped_column of the M-norm the operator gave it (first: the squared
 * M-norms of A·v before the orthogonalisation) is dropped: what remains of
 * it is rounding of that scale, not a direction of the Krylov space (which
 * has run out there, as it does at the rank of a singular M). Measured
 * against its norm on entry here instead, such a remnant would pass and be
 * scaled up to a basis vector. MZ holds M·Z as orthogonalise measured it.
 * Returns the kept count; the kept vectors are packed to stride kept in Z,
 * and M times them into X. */
int32_t orthonormalise_block(lanczos_work &L, int32_t w, const double *first)
{
    const int64_t n = L.n;
    for (int32_t p = 0; p < w * w; p++)
        L.R[p] = 0.0;
    int32_t kept = 0;
    int32_t index[64];
    for (int32_t j = 0; j < w; j++) {
        double before = 0.0;
        for (int64_t r = 0; r < n; r++)
            before = before + L.Z[r * w + j] * L.MZ[r * w + j];
        double after = before;
        for (int32_t pass = 0; pass < 2 && kept > 0; pass++) {
            subtract_kept(L, w, j, index, kept);
            const double start = after;
            after = remeasure(L, w, j);
            if (after > 0.5 * start)
                break;
        }
        if (!(after > dropped_column * dropped_column * first[j]) || !(after > 0.0))
            continue;
        const double norm = std::sqrt(after);
        const double h = 1.0 / norm;
        for (int64_t r = 0; r < n; r++) {
            L.Z[r * w + j] = L.Z[r * w + j] * h;
            L.MZ[r * w + j] = L.MZ[r * w + j] * h;
        }
        L.R[kept * w + j] = norm;
        index[kept] = j;
        kept = kept + 1;
    }
    /* Pack the kept vectors (R's rows follow the kept order already), and
     * M times them into X, where the next step's operator starts. */
    for (int64_t r = 0; r < n; r++)
        for (int32_t q = 0; q < kept; q++) {
            L.X[r * kept + q] = L.MZ[r * w + index[q]];
            L.Z[r * kept + q] = L.Z[r * w + index[q]];
        }
    return kept;
}

/* A fresh block of w vectors: A applied to pseudo-random vectors (or to
 * the caller's start block). */
void fresh_block(lanczos_work &L, int32_t w, const double *start)
{
    const int64_t count = static_cast<int64_t>(L.n) * w;
    for (int64_t p = 0; p < count; p++)
        L.X[p] = start != nullptr ? start[p] : next_random(&L.seed);
    apply_operator(L, w);
}

/* Appends the kept vectors of Z (stride w) as columns k … k + w − 1 of V. */
void append(lanczos_work &L, int32_t k, int32_t w)
{
    for (int64_t r = 0; r < L.n; r++)
        for (int32_t j = 0; j < w; j++)
            L.V[r * L.kmax + k + j] = L.Z[r * w + j];
}

/* Rayleigh–Ritz on H[0:k, 0:k]: θ descending into theta, their vectors as
 * the columns of S (leading dimension kmax). */
bool ritz(lanczos_work &L, int32_t k)
{
    const int64_t kmax = L.kmax;
    for (int32_t j = 0; j < k; j++)
        for (int32_t i = 0; i < k; i++)
            L.S[j * kmax + i] = L.H[j * kmax + i];
    if (!symmetric_eigen(k, L.S, L.kmax, L.theta))
        return false;
    /* Reverse to descending order. */
    for (int32_t a = 0, z = k - 1; a < z; a++, z--) {
        double t = L.theta[a];
        L.theta[a] = L.theta[z];
        L.theta[z] = t;
        for (int32_t i = 0; i < k; i++) {
            t = L.S[a * kmax + i];
            L.S[a * kmax + i] = L.S[z * kmax + i];
            L.S[z * kmax + i] = t;
        }
    }
    return true;
}

/* Leading run of settled Ritz pairs: ‖R·s_last‖ ≤ tolerance·θ, where s_last
 * is the part of the pair's vector in the newest block (columns
 * last … last + w − 1) and R (wn × w) its coupling to the next block. */
int32_t settled_run(const lanczos_work &L, int32_t k, int32_t last, int32_t w, int32_t wn,
                    double tolerance)
{
    int32_t run = 0;
    for (int32_t i = 0; i < k; i++) {
        if (!(L.theta[i] > 0.0))
            break;
        double bound = 0.0;
        for (int32_t q = 0; q < wn; q++) {
            double t = 0.0;
            for (int32_t j = 0; j < w; j++)
                t = t + L.R[q * w + j] * L.S[static_cast<int64_t>(i) * L.kmax + last + j];
            bound = bound + t * t;
        }
        if (!(std::sqrt(bound) <= tolerance * L.theta[i]))
            break;
        run = run + 1;
    }
    return run;
}

/* The first q Ritz vectors V·S[:, 0:q] into out (n rows of stride ldo,
 * which may be V itself): each entry summed over i ascending, the q entries
 * of a row side by side (S transposed into ST, k rows of q). row: 4·q doubles. */
void ritz_rows(lanczos_work &L, int32_t k, int32_t q, double *out, int64_t ldo, double *row)
{
    const int64_t kmax = L.kmax;
    for (int32_t j = 0; j < q; j++)
        for (int32_t i = 0; i < k; i++)
            L.ST[static_cast<int64_t>(i) * q + j] = L.S[j * kmax + i];
    basis_combine(L.V, kmax, k, L.ST, q, L.n, out, ldo, row);
}

/* Mirrors the column block H[0:k, col : col + w] into its rows and makes
 * its diagonal block exactly symmetric. */
void mirror(lanczos_work &L, int32_t k, int32_t col, int32_t w)
{
    const int64_t kmax = L.kmax;
    for (int32_t j = col; j < col + w; j++)
        for (int32_t i = 0; i < k; i++) {
            if (i >= col && i < col + w) {
                if (i < j) {
                    const double a = 0.5 * (L.H[j * kmax + i] + L.H[i * kmax + j]);
                    L.H[j * kmax + i] = a;
                    L.H[i * kmax + j] = a;
                }
            } else {
                L.H[i * kmax + j] = L.H[j * kmax + i];
            }
        }
}

/* Thick restart: the first q Ritz vectors become V's first q columns, H
 * their diagonal of θ and S the unit matrix (the Ritz vectors are now V's
 * columns themselves); the caller appends the block that goes on. */
void restart(lanczos_work &L, int32_t k, int32_t q, double *row)
{
    ritz_rows(L, k, q, L.V, L.kmax, row);
    const int64_t kmax = L.kmax;
    for (int64_t e = 0; e < kmax * kmax; e++) {
        L.H[e] = 0.0;
        L.S[e] = 0.0;
    }
    for (int32_t i = 0; i < q; i++) {
        L.H[i * kmax + i] = L.theta[i];
        L.S[i * kmax + i] = 1.0;
    }
}

/* How many vectors a thick restart keeps: kmax − 2·b, which leaves room for
 * two blocks, but never fewer than the settled ones (as many as leave room
 * for one block), and at most the basis. */
int32_t restart_size(const lanczos_work &L, int32_t k, int32_t settled)
{
    int32_t q = L.kmax - 2 * L.b;
    if (q < settled)
        q = settled < L.kmax - L.b ? settled : L.kmax - L.b;
    if (q > k)
        q = k;
    return q > 1 ? q : 1;
}

/* Of the first `run` Ritz pairs, the leading ones whose explicit backward
 * error ‖K·y − λ·M·y‖ / ((‖K‖₁ + λ·‖M‖₁)·‖y‖) is at most tolerance
 * (pair_residuals; y = V·s, λ = 1/θ): the coupling bound behind `run`
 * holds only while the basis is M-orthonormal and its columns are more than
 * rounding, which this measure does not assume. Only the wanted pairs are
 * measured: when all of them hold, run is returned whole (the pair beyond
 * places σ only). lambda and modes (room for want pairs) serve as work,
 * residual receives the measures. */
int32_t confirmed_run(lanczos_work &L, const double *K, int32_t k, int32_t run, int32_t want,
                      double tolerance, double *lambda, double *modes, double *residual,
                      double *row)
{
    const int32_t q = run < want ? run : want;
    if (q < 1)
        return run;
    for (int32_t j = 0; j < q; j++)
        lambda[j] = 1.0 / L.theta[j];
    ritz_rows(L, k, q, modes, q, row);
    pair_residuals(K, L.M, L.n, L.hbw, L.hbw, modes, q, lambda, q, residual, L.y);
    for (int32_t j = 0; j < q; j++)
        if (!(residual[j] <= tolerance))
            return j;
    return run;
}

/* The Sturm check of the run settled pairs, found of them wanted: σ just
 * above λ_found (halfway to the next settled λ where that is closer), the
 * negative pivots of K − σ·M counted in the factor's place (a pivot too
 * small to trust moves σ up a little). Returns 1 when the count equals the
 * settled λ below σ, 0 when it is larger or cannot be had (a mode was
 * missed, or the count failed), −1 when interrupted. */
int32_t sturm_check(lanczos_work &L, const double *K, const double *M, int32_t run,
                    int32_t found, lanczos_outcome *why)
{
    const double lp = 1.0 / L.theta[found - 1];
    double sigma = lp * (1.0 + 1e-6);
    if (run > found) {
        const double half = lp + 0.5 * (1.0 / L.theta[found] - lp);
        if (half > lp * (1.0 + 1e-10) && half < sigma)
            sigma = half;
        else if (half >= sigma)
            sigma = half < lp * (1.0 + 1e-3) ? half : lp * (1.0 + 1e-3);
    }
    int32_t count = -1;
    for (int attempt = 0; attempt < 6 && count < 0; attempt++) {
        if (!band_inertia(K, M, L.n, L.hbw, sigma, L.U, &count)) {
            if (interrupt_latched()) {
                why->cause = solver_interrupted;
                return -1;
            }
            count = -1;
            sigma = sigma * (1.0 + 1e-7);
        }
    }
    int32_t below = 0;
    for (int32_t i = 0; i < run; i++)
        if (1.0 / L.theta[i] < sigma)
            below = below + 1;
    why->sturm = count;
    why->sigma = sigma;
    why->sturm_ok = count >= 0 && count == below ? 1 : 0;
    return why->sturm_ok;
}

/* The band Cholesky factor of K in L.U (a fresh copy of K). Returns 1, or 0
 * with the cause (refused, or interrupted) in why. */
int32_t factorise(lanczos_work &L, const double *K, lanczos_outcome *why)
{
    std::memcpy(L.U, K,
                static_cast<size_t>(static_cast<int64_t>(L.n) * L.hbw) * sizeof(double));
    if (band_cholesky(L.U, L.n, L.hbw, pivot_ratio, L.team, &why->refusal) == 1)
        return 1;
    why->cause = why->refusal.row < 0 ? solver_interrupted : solver_refused;
    return 0;
}

/* A fresh block of b directions M-orthogonal to the k columns of V, left in
 * Z (M times it in X); returns how many survived. */
int32_t fresh_direction(lanczos_work &L, int32_t k)
{
    fresh_block(L, L.b, nullptr);
    double first[64];
    orthogonalise(L, k, L.b, -1, first);
    return orthonormalise_block(L, L.b, first);
}

void release(lanczos_work &L, double *block)
{
    thread_team_stop(L.team);
    zero_free(block);
}

} // namespace

int32_t block_lanczos(const double *K, const double *M, int32_t n, int32_t hbw, int32_t neig,
                      int32_t *steps, double tolerance, int32_t threads, int32_t *nconv,
                      double *lambda, double *modes, lanczos_outcome *why,
                      const lanczos_settings *settings)
{
    const lanczos_settings &set = settings != nullptr ? *settings : lanczos_defaults;
    why->cause = solver_done;
    why->refusal = {-1, 0.0};
    why->sturm = -1;
    why->sturm_ok = 0;
    why->sigma = 0.0;
    why->rejected = 0;
    *nconv = 0;
    if (n < 1) {
        why->cause = solver_no_rows;
        return 0;
    }
    const int32_t want = neig < n ? neig : n;
    if (want < 1) {
        why->cause = solver_vectors_lost;
        return -1;
    }

    lanczos_work L = {};
    L.n = n;
    L.hbw = hbw;
    L.M = M;
    L.seed = 0x9E3779B97F4A7C15ULL;
    int32_t b = set.block > 0 ? set.block : (want < 2 ? 2 : (want > 8 ? 8 : want));
    if (b > n)
        b = n;
    if (b > 64)
        b = 64;
    L.b = b;
    int32_t kmax = set.basis > 0 ? set.basis : (3 * (want + 1)) / 2 + 3 * b;
    if (kmax < 20)
        kmax = 20;
    if (kmax < want + 1 + 2 * b)
        kmax = want + 1 + 2 * b;
    if (kmax > n)
        kmax = n;
    L.kmax = kmax;

    /* One block holds everything: the factor, the basis, the work blocks,
     * the projected problem, and four rows of kmax for the Ritz vectors. */
    const int64_t usize = static_cast<int64_t>(n) * hbw;
    const int64_t vsize = static_cast<int64_t>(n) * kmax;
    const int64_t bsize = static_cast<int64_t>(n) * b;
    const int64_t hsize = static_cast<int64_t>(kmax) * kmax;
    const int64_t total = usize + vsize + 3 * bsize + 3 * hsize + 2 * kmax +
                          2 * static_cast<int64_t>(kmax) * b + static_cast<int64_t>(b) * b +
                          4 * static_cast<int64_t>(kmax) + 3 * static_cast<int64_t>(n);
    double *block = static_cast<double *>(zero_alloc(total, sizeof(double)));
    if (block == nullptr) {
        why->cause = solver_no_memory;
        return -1;
    }
    double *p = block;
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
    double *residual = take(kmax);
    L.C = take(static_cast<int64_t>(kmax) * b);
    L.CT = take(static_cast<int64_t>(kmax) * b);
    L.ST = take(hsize);
    L.R = take(static_cast<int64_t>(b) * b);
    double *row = take(4 * static_cast<int64_t>(kmax));
    L.y = take(3 * static_cast<int64_t>(n));

    L.team = solver_team(threads, n, hbw, hbw, b);
    if (!factorise(L, K, why)) {
        release(L, block);
        return 0;
    }
    /* The inertia count works on a copy of K − σ·M in the factor's place
     * once the basis is final; K itself stays untouched. */

    const int32_t limit = *steps;
    int32_t taken = 0;
    int32_t target = want < n ? want + 1 : want; /* one beyond, for σ */
    int32_t k = 0;                               /* basis size */
    int32_t last = 0, w = 0;                     /* the newest block of V */
    int32_t run = 0, settled = 0, held_back = 0;
    int32_t rounds = 0;
    bool stopped = false;

    fresh_block(L, b, set.start);
    double first[64];
    orthogonalise(L, 0, b, -1, first);
    w = orthonormalise_block(L, b, first);
    if (w == 0) {
        /* A·x vanished for every start vector: M is zero. */
        why->cause = solver_vectors_lost;
        release(L, block);
        return -1;
    }
    append(L, 0, w);
    k = w;
    for (;;) {
        /* Z = A·V_last = K⁻¹·(M·V_last), M·V_last being in X since the
         * block was M-orthonormalised; orthogonalised, Z gives the new
         * columns of H and the coupling R. */
        band_substitute(L.U, L.X, L.Z, L.n, L.hbw, w, L.team);
        orthogonalise(L, k, w, last, first);
        mirror(L, k, last, w);
        int32_t wn = orthonormalise_block(L, w, first);
        taken = taken + 1;
        if (interrupt_requested()) {
            why->cause = solver_interrupted;
            release(L, block);
            return 0;
        }
        if (!ritz(L, k)) {
            why->cause = solver_no_memory;
            release(L, block);
            return -1;
        }
        /* With nothing left of Z the basis is invariant: every pair is
         * settled by the coupling bound, which then is zero. */
        settled = wn == 0 ? k : settled_run(L, k, last, w, wn, tolerance);
        while (settled > 0 && !(L.theta[settled - 1] > 0.0))
            settled = settled - 1;
        run = settled;
        const bool at_limit = limit > 0 && taken > limit;
        if (run >= target || wn == 0 || at_limit)
            run = confirmed_run(L, K, k, run, want, tolerance, lambda, modes, residual, row);

        held_back = settled >= target && run < target ? held_back + 1 : 0;
        bool check = run >= target || held_back > held_back_steps;
        if (!check && wn == 0) {
            /* Invariant below the target: go on from a fresh direction, if
             * A's range has one left. */
            wn = fresh_direction(L, k);
            check = wn == 0 || k + wn > kmax;
        }
        if (check) {
            const int32_t found = run < want ? run : want;
            if (found < 1)
                break;
            const int32_t verdict = sturm_check(L, K, M, run, found, why);
            if (verdict < 0) {
                release(L, block);
                return 0;
            }
            if (verdict > 0 || rounds >= sturm_rounds) {
                run = found;
                break;
            }
            /* A mode was missed. Keep the settled Ritz vectors (their
             * residuals are below the tolerance) and room for the missing
             * ones, refactorise K, whose factor held the count, and go on
             * from a fresh block until the count below σ is reached. */
            rounds = rounds + 1;
            if (!factorise(L, K, why)) {
                release(L, block);
                return 0;
            }
            target = why->sturm + 1 < n ? why->sturm + 1 : n;
            if (target > kmax - 2 * b)
                target = kmax - 2 * b > want ? kmax - 2 * b : want;
            const int32_t q = settled < kmax - b ? settled : kmax - b;
            restart(L, k, q, row);
            k = q;
            wn = fresh_direction(L, k);
            if (wn == 0) {
                run = found;
                break;
            }
        } else if (at_limit) {
            stopped = true;
            run = run < want ? run : want;
            break;
        } else if (k + wn > kmax) {
            /* Thick restart: the leading Ritz vectors, then Z goes on. */
            const int32_t q = restart_size(L, k, settled);
            restart(L, k, q, row);
            k = q;
        }
        append(L, k, wn);
        last = k;
        w = wn;
        k = k + wn;
    }

    /* The pairs: λ = 1/θ ascending (θ descending), y = V·s of unit length. */
    if (run > want)
        run = want;
    if (settled > want)
        settled = want;
    why->rejected = settled > run ? settled - run : 0;
    for (int32_t j = 0; j < run; j++)
        lambda[j] = 1.0 / L.theta[j];
    ritz_rows(L, k, run, modes, run, row);
    normalise_columns(modes, n, run);
    *nconv = run;
    *steps = stopped ? -taken : taken;
    release(L, block);
    return 1;
}
