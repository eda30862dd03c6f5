/* The work space of block_lanczos and the block step that grows its basis
 * (block_step.cpp). Internal to the Lanczos solver. */
#ifndef TORVAK_LANCZOS_BLOCK_WORK_H
#define TORVAK_LANCZOS_BLOCK_WORK_H

#include <cstdint>

#include "base/thread_team.h"
#include "lanczos.h"

namespace torvak {

/* Widest block: the per-vector norms and indices of one block live in
 * arrays of this size on the stack. */
constexpr int32_t max_block = 64;

/* Everything block_lanczos works on: the sizes, the arrays carved from its
 * one allocation, and the basis in use. */
struct lanczos_work {
    int32_t n, b, kmax;
    int32_t cause;    /* solver_cause of a failure inside a phase; solver_done
                      while none (a stop then is the interrupt) */
    km_pencil P;      /* K and M */
    bool factored;    /* the factor of K is in hand (a band count overwrites it) */
    double *block;    /* the one allocation, which holds every array below */
    double *U;        /* band factor of K (sparse: the factor is P.factor's) */
    double *V;        /* basis, n rows of stride kmax */
    double *X;        /* block of the operator: n·b */
    double *Z;        /* new block: n·b */
    double *MZ;       /* M·Z: n·b */
    double *H;        /* projected matrix, kmax × kmax column-major */
    double *S;        /* its eigenvectors, kmax × kmax */
    double *theta;    /* its eigenvalues, kmax */
    double *residual; /* explicit backward errors of the Ritz pairs, kmax */
    double *spread;   /* how far their λ may lie from an eigenvalue, kmax;
                       * NaN where not measured in the last settle */
    double *C;        /* coefficients, kmax × b */
    double *CT;       /* C transposed */
    double *ST;       /* S transposed, for the Ritz vectors */
    double *R;        /* coupling to the next block, b × b */
    double *row;      /* work of basis_combine: 4·basis_parts·kmax */
    double *y;        /* one vector's products: 3·n */
    thread_team *team;
    int64_t work; /* the interrupt meter of the kernels (interrupt_after) */
    uint64_t seed;
    int32_t k;          /* columns of V in use */
    int32_t ritz_count; /* Ritz pairs the last Rayleigh–Ritz computed */
    int32_t last, w;    /* the newest block: columns last … last + w − 1 */
    /* The shift: the operator is (K − σ·M)⁻¹·M, whose θ = 1/(λ − σ); 0 for
     * the plain call, which factorises K by band_cholesky or
     * sparse_factorise, any other σ by an LDLᵀ (ldl) */
    double sigma;
    bool ldl;
    double tiny;     /* pivot test of the LDLᵀ */
    double mass_floor; /* ε·‖M‖₁: a Ritz vector y of M-norm 1 with ‖y‖² at
                        * least 1/mass_floor lies in M's null space to
                        * rounding, and its λ means nothing */
    bool positive;   /* a negative pivot of the LDLᵀ refuses it */
    bool nearest;    /* the pairs wanted are those with the largest |θ| */
    bool band_check; /* the Sturm check is the caller's count of a band */
    int32_t base;    /* negative pivots of K − σ·M: the eigenvalues below σ */
    /* NULL, or nlock M-orthonormal vectors (n rows, stride nlock) that every
     * new block is made M-orthogonal to, outside the basis and H */
    const double *Y;
    int32_t nlock;
};

/* One block step: Z = A·V_last = K⁻¹·(M·V_last) from M·V_last in X,
 * M-orthogonalised against V (its coefficients become the columns last …
 * last + w − 1 of H, mirrored into their rows) and M-orthonormalised,
 * which leaves the coupling to the next block in R, the kept vectors in Z
 * and M times them in X. Returns how many vectors were kept, or
 * step_interrupted when the interrupt poll, asked through L.work inside
 * the kernels, said stop (Z, X, H and R are then incomplete). */
constexpr int32_t step_interrupted = -1;
int32_t lanczos_step(lanczos_work &L);

/* A fresh block of b directions M-orthogonal to the k columns of V: A
 * applied to start (n rows × b), or to fixed pseudo-random vectors when
 * start is NULL; left in Z, M times it in X. Returns how many survived, or
 * step_interrupted. */
int32_t lanczos_fresh_block(lanczos_work &L, const double *start);

/* Appends the w kept vectors of Z as the newest block of V. */
void lanczos_append(lanczos_work &L, int32_t w);

/* ---- the factor of K (lanczos_factor.cpp) ---- */

/* The cause of a stop inside a phase: L.cause, or the interrupt. */
int32_t stop_cause(const lanczos_work &L);
/* K − σ·M factorised (band: a fresh copy in L.U; sparse: P.factor's
 * numeric factor), its negative pivots in L.base. Returns true, or false with L.cause (refused, interrupted, no
 * memory) and where K was refused in *refusal. */
bool lanczos_factorise(lanczos_work &L, band_refusal *refusal);
/* X = (K − σ·M)⁻¹·B for w vectors of stride w. Returns false when the poll said
 * stop or memory failed (L.cause then solver_no_memory). */
bool lanczos_solve(lanczos_work &L, const double *B, double *X, int32_t w);
/* The negative pivots of K − σ·M into *count (pivots held to tiny): 1, 0 when untrustworthy, −1
 * when interrupted or out of memory (L.cause). A band count overwrites the
 * factor. */
int32_t lanczos_count(lanczos_work &L, double sigma, double tiny, int32_t *count);

} // namespace torvak

#endif
