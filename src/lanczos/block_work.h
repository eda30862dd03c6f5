/* The work space of block_lanczos and the block step that grows its basis
 * (block_step.cpp). Internal to the Lanczos solver. */
#ifndef TORVAK_LANCZOS_BLOCK_WORK_H
#define TORVAK_LANCZOS_BLOCK_WORK_H

#include <cstdint>

#include "base/thread_team.h"

namespace torvak {

/* Widest block: the per-vector norms and indices of one block live in
 * arrays of this size on the stack. */
constexpr int32_t max_block = 64;

/* Everything block_lanczos works on: the sizes, the arrays carved from its
 * one allocation, and the basis in use. */
struct lanczos_work {
    int32_t n, hbw, hbw_m, b, kmax; /* hbw: K's half bandwidth, hbw_m: M's */
    int32_t cause;                  /* solver_cause of a failure inside a phase */
    const double *K, *M;
    double *block;    /* the one allocation, which holds every array below */
    double *U;        /* factor of K */
    double *V;        /* basis, n rows of stride kmax */
    double *X;        /* block of the operator: n·b */
    double *Z;        /* new block: n·b */
    double *MZ;       /* M·Z: n·b */
    double *H;        /* projected matrix, kmax × kmax column-major */
    double *S;        /* its eigenvectors, kmax × kmax */
    double *theta;    /* its eigenvalues, kmax */
    double *residual; /* explicit backward errors of the Ritz pairs, kmax */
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

} // namespace torvak

#endif
