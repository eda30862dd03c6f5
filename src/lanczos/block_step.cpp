/* The block step of block_lanczos: the operator A = K⁻¹·M applied to the
 * newest block, the M-orthogonalisation against the basis (whose
 * coefficients are the new columns of H), and the M-orthonormalisation of
 * what remains, which gives the coupling R to the next block; and the fresh
 * blocks that start the basis or refill it. Every value is summed by the
 * caller's thread in a fixed order, apart from the band kernels and the
 * basis products, whose values do not depend on the team. The kernels
 * advance the interrupt meter L.work; once one of them reports that the
 * poll said stop, the step goes no further. */
#include <cmath>

#include "block_work.h"
#include "lanczos.h"

namespace torvak {

namespace {

/* M-norm left of a new vector A·v, relative to the M-norm of A·v before the
 * orthogonalisation, at or below which it is rounding and dropped */
constexpr double dropped_column = 1e-10;
/* Full passes against the basis at most */
constexpr int32_t orthogonal_passes = 3;
/* Passes of one vector against the kept vectors of its block at most: the
 * second removes what rounding left of the first ("twice is enough") */
constexpr int32_t column_passes = 2;
/* Share of its squared M-norm a vector must keep through a pass for that
 * pass to be trusted; at or below it, rounding can have left components
 * that another pass removes */
constexpr double kept_share = 0.5;
/* The linear congruential generator of the start vectors (Knuth's MMIX
 * constants), the same on every platform */
constexpr uint64_t random_multiplier = 6364136223846793005ULL;
constexpr uint64_t random_increment = 1442695040888963407ULL;

/* Fixed pseudo-random values in (−1, 1): the top 53 bits of the state,
 * centred and scaled by 2⁻⁵². */
double next_random(uint64_t *state)
{
    *state = *state * random_multiplier + random_increment;
    return static_cast<double>(static_cast<int64_t>(*state >> 11) - (int64_t(1) << 52)) /
           static_cast<double>(int64_t(1) << 52);
}

/* Z = A·X for w vectors of X (stride w): MZ = M·X, then Z = K⁻¹·MZ.
 * Returns false when the poll said stop. */
bool apply_operator(lanczos_work &L, int32_t w)
{
    return pencil_m_block(L.P, L.X, L.MZ, w, L.team, &L.work) && lanczos_solve(L, L.MZ, L.Z, w);
}

/* MZ = M·Z for the w vectors of Z (stride w), and their squared M-norms
 * into norms, each summed over the rows in order. The products are formed
 * afresh, never carried through a subtraction: where most of a vector
 * cancels, a carried M·Z keeps the rounding of what cancelled. Returns
 * false when the poll said stop. */
bool measure(lanczos_work &L, int32_t w, double *norms)
{
    const int64_t n = L.n;
    if (!pencil_m_block(L.P, L.Z, L.MZ, w, L.team, &L.work))
        return false;
    for (int32_t j = 0; j < w; j++)
        norms[j] = 0.0;
    for (int64_t r = 0; r < n; r++)
        for (int32_t j = 0; j < w; j++)
            norms[j] = norms[j] + L.MZ[r * w + j] * L.Z[r * w + j];
    return true;
}

/* Z = Z − V·C over the columns c0 … k − 1 of V, C = Vᵀ·MZ from the measured
 * MZ; the coefficients are added into H[c0:k, col : col + w] when col >= 0.
 * Returns false when the poll said stop (H then unchanged). */
bool project(lanczos_work &L, int32_t c0, int32_t k, int32_t w, int32_t col)
{
    const int64_t n = L.n, kmax = L.kmax;
    const int32_t span = k - c0;
    if (!basis_coefficients(L.V + c0, kmax, span, L.MZ, w, n, L.C, &L.work))
        return false;
    for (int32_t j = 0; j < w; j++)
        for (int32_t i = 0; i < span; i++)
            L.CT[static_cast<int64_t>(i) * w + j] = L.C[static_cast<int64_t>(j) * span + i];
    if (!basis_subtract(L.V + c0, kmax, span, L.CT, w, n, L.Z, &L.work, L.team))
        return false;
    if (col >= 0)
        for (int32_t j = 0; j < w; j++)
            for (int32_t i = 0; i < span; i++)
                L.H[static_cast<int64_t>(col + j) * kmax + c0 + i] +=
                    L.C[static_cast<int64_t>(j) * span + i];
    return true;
}

/* Z = Z − Y·(Yᵀ·MZ) against the locked vectors, twice, M·Z measured
 * afresh after each pass and the squared M-norms into norms: what the
 * solve's rounding leaves along them (the more, the nearer the shift is to
 * their eigenvalue) never enters the basis. Returns false when the poll
 * said stop. */
bool project_locked(lanczos_work &L, int32_t w, double *norms)
{
    const int64_t n = L.n;
    const int32_t r = L.nlock;
    for (int32_t pass = 0; pass < 2; pass++) {
        if (!basis_coefficients(L.Y, r, r, L.MZ, w, n, L.C, &L.work))
            return false;
        for (int32_t j = 0; j < w; j++)
            for (int32_t i = 0; i < r; i++)
                L.CT[static_cast<int64_t>(i) * w + j] = L.C[static_cast<int64_t>(j) * r + i];
        if (!basis_subtract(L.Y, r, r, L.CT, w, n, L.Z, &L.work, L.team) ||
            !measure(L, w, norms))
            return false;
    }
    return true;
}

/* Whether some vector kept at most kept_share of its squared M-norm, where
 * rounding can have left components along V that another pass removes. */
bool lost_half(const double *before, const double *after, int32_t w)
{
    for (int32_t j = 0; j < w; j++)
        if (!(after[j] > kept_share * before[j]))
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
 * tells rounding from a direction; M·Z is left measured in MZ. Returns
 * false when the poll said stop, or with L.cause solver_overflow when an
 * M-norm on entry is not finite. */
bool orthogonalise(lanczos_work &L, int32_t k, int32_t w, int32_t col, double *first)
{
    double before[max_block], after[max_block];
    if (!measure(L, w, first))
        return false;
    /* The operator's vectors beyond the range of doubles (a pencil scaled
     * over hundreds of decades): nothing of them can be measured. */
    for (int32_t j = 0; j < w; j++)
        if (!std::isfinite(first[j])) {
            L.cause = solver_overflow;
            return false;
        }
    if (L.nlock > 0 && !project_locked(L, w, first))
        return false;
    if (k < 1)
        return true;
    const int32_t local = col >= 0 ? (col - L.b > 0 ? col - L.b : 0) : k;
    if (local > 0 && local < k) {
        if (!project(L, local, k, w, col) || !measure(L, w, before))
            return false;
    } else {
        for (int32_t j = 0; j < w; j++)
            before[j] = first[j];
    }
    for (int32_t pass = 0; pass < orthogonal_passes; pass++) {
        if (!project(L, 0, k, w, col) || !measure(L, w, after))
            return false;
        if (!lost_half(before, after, w))
            break;
        for (int32_t j = 0; j < w; j++)
            before[j] = after[j];
    }
    return true;
}

/* The M-products of vector j of Z (stride w) afresh into its column of MZ,
 * and its squared M-norm into *norm. y: n doubles. Returns false when the
 * poll said stop. */
bool remeasure(lanczos_work &L, int32_t w, int32_t j, double *norm)
{
    const int64_t n = L.n;
    if (!pencil_m_vector(L.P, L.Z, L.y, w, j, L.team, &L.work))
        return false;
    double sum = 0.0;
    for (int64_t r = 0; r < n; r++) {
        L.MZ[r * w + j] = L.y[r];
        sum = sum + L.y[r] * L.Z[r * w + j];
    }
    *norm = sum;
    return true;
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
 * and M times them into X. Returns step_interrupted when the poll said
 * stop. */
int32_t orthonormalise_block(lanczos_work &L, int32_t w, const double *first)
{
    const int64_t n = L.n;
    for (int32_t p = 0; p < w * w; p++)
        L.R[p] = 0.0;
    int32_t kept = 0;
    int32_t index[max_block];
    for (int32_t j = 0; j < w; j++) {
        double before = 0.0;
        for (int64_t r = 0; r < n; r++)
            before = before + L.Z[r * w + j] * L.MZ[r * w + j];
        double after = before;
        for (int32_t pass = 0; pass < column_passes && kept > 0; pass++) {
            subtract_kept(L, w, j, index, kept);
            const double start = after;
            if (!remeasure(L, w, j, &after))
                return step_interrupted;
            if (after > kept_share * start)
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
 * the caller's start block). Returns false when the poll said stop. */
bool fresh_block(lanczos_work &L, int32_t w, const double *start)
{
    const int64_t count = static_cast<int64_t>(L.n) * w;
    for (int64_t p = 0; p < count; p++)
        L.X[p] = start != nullptr ? start[p] : next_random(&L.seed);
    return apply_operator(L, w);
}

/* Appends the kept vectors of Z (stride w) as columns k … k + w − 1 of V. */
void append(lanczos_work &L, int32_t k, int32_t w)
{
    for (int64_t r = 0; r < L.n; r++)
        for (int32_t j = 0; j < w; j++)
            L.V[r * L.kmax + k + j] = L.Z[r * w + j];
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

} // namespace

int32_t lanczos_step(lanczos_work &L)
{
    double first[max_block];
    if (!lanczos_solve(L, L.X, L.Z, L.w) || !orthogonalise(L, L.k, L.w, L.last, first))
        return step_interrupted;
    mirror(L, L.k, L.last, L.w);
    return orthonormalise_block(L, L.w, first);
}

int32_t lanczos_fresh_block(lanczos_work &L, const double *start)
{
    double first[max_block];
    if (!fresh_block(L, L.b, start) || !orthogonalise(L, L.k, L.b, -1, first))
        return step_interrupted;
    return orthonormalise_block(L, L.b, first);
}

void lanczos_append(lanczos_work &L, int32_t w)
{
    append(L, L.k, w);
    L.last = L.k;
    L.w = w;
    L.k = L.k + w;
}

} // namespace torvak
