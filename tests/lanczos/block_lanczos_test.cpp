#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "base/base.h"
#include "eigen/eigen.h"
#include "lanczos/lanczos.h"
#include "lanczos/pencils.h"
#include "support/scripted_poll.h"
#include "support/thread_probes.h"

using namespace torvak;

namespace {

struct run_result {
    int32_t cause, nconv, steps; /* cause: the solver_cause returned */
    std::vector<double> lambda, modes;
    lanczos_outcome why;
};

run_result run(const pencil &p, int32_t neig, double tol = 1e-10,
               const lanczos_settings *settings = nullptr, int32_t threads = 1,
               int32_t steps = 10000, const double *diagonal_m = nullptr)
{
    run_result r;
    r.lambda.assign(std::max(neig, 1), 0.0);
    r.modes.assign(static_cast<size_t>(std::max(p.n, 1)) * std::max(neig, 1), 0.0);
    r.steps = steps;
    r.nconv = -5;
    r.cause = block_lanczos(p.K.data(), diagonal_m != nullptr ? diagonal_m : p.M.data(), p.n,
                            p.hbw, diagonal_m != nullptr ? 1 : p.hbw, neig, &r.steps, tol,
                            threads, &r.nconv, r.lambda.data(), r.modes.data(), &r.why, settings);
    return r;
}

/* |cos| of the angle between mode j of the result and x. */
double alignment(const run_result &r, int32_t j, const double *x, int32_t n)
{
    double dot = 0, a = 0, b = 0;
    for (int32_t i = 0; i < n; i++) {
        const double y = r.modes[static_cast<size_t>(i) * r.nconv + j];
        dot += x[i] * y;
        a += x[i] * x[i];
        b += y * y;
    }
    return std::fabs(dot) / std::sqrt(a * b);
}

/* ‖K·x − λ·M·x‖ / (‖K‖₁·‖x‖) of pair j, x of unit length. */
double backward_error(const pencil &p, const run_result &r, int32_t j)
{
    const int32_t n = p.n;
    std::vector<double> x(n), kx(n), mx(n);
    for (int32_t i = 0; i < n; i++)
        x[i] = r.modes[static_cast<size_t>(i) * r.nconv + j];
    band_block_product(p.K.data(), x.data(), kx.data(), n, p.hbw, 1);
    band_block_product(p.M.data(), x.data(), mx.data(), n, p.hbw, 1);
    double norm_k = 0, res = 0, len = 0;
    for (int32_t i = 0; i < n; i++) {
        double row = 0;
        for (int32_t c = 0; c < n; c++)
            row += std::fabs(band_at(p.K, p.hbw, i, c));
        norm_k = std::max(norm_k, row);
        const double d = kx[i] - r.lambda[j] * mx[i];
        res += d * d;
        len += x[i] * x[i];
    }
    EXPECT_NEAR(len, 1.0, 1e-12) << "mode " << j << " of unit length";
    return std::sqrt(res) / norm_k;
}

/* The Sturm count of the result equals the reference eigenvalues below its
 * shift, which lies above the last eigenvalue returned. */
void expect_sturm_count(const run_result &r, const std::vector<double> &reference)
{
    EXPECT_EQ(r.why.sturm_ok, 1);
    EXPECT_EQ(r.why.sturm, count_below(reference, r.why.sigma));
    ASSERT_GT(r.nconv, 0);
    EXPECT_GT(r.why.sigma, r.lambda[r.nconv - 1]);
}

void expect_matches_dense(const pencil &p, const run_result &r, int32_t neig, double rel)
{
    ASSERT_EQ(r.cause, solver_done);
    ASSERT_EQ(r.nconv, neig);
    EXPECT_GT(r.steps, 0);
    expect_sturm_count(r, p.lambda);
    for (int32_t j = 0; j < neig; j++) {
        EXPECT_NEAR(r.lambda[j], p.lambda[j], rel * p.lambda[j]) << j;
        EXPECT_NEAR(alignment(r, j, &p.X[static_cast<size_t>(j) * p.n], p.n), 1.0, 1e-8) << j;
    }
}

TEST(BlockLanczos, MatchesDenseSolutionOfRandomPencils)
{
    for (int32_t neig : {1, 3, 10, 25}) {
        pencil p = random_pencil(120, 5, 7u + neig);
        solve_dense(p);
        run_result r = run(p, neig);
        SCOPED_TRACE(neig);
        expect_matches_dense(p, r, neig, 1e-10);
    }
}

/* A basis limit of the wanted pairs and two blocks forces thick restarts:
 * without one the basis would have to hold a block per step. The grid of
 * 25 × 11 points has no double eigenvalue among the lowest 41. */
TEST(BlockLanczos, ThickRestartsKeepTheDenseSolution)
{
    pencil p = grid_pencil(25, 11);
    solve_dense(p);
    const int32_t neig = 40;
    for (int32_t block : {2, 3, 4}) {
        SCOPED_TRACE(block);
        const lanczos_settings small = {block, neig + 2 * block, nullptr};
        run_result r = run(p, neig, 1e-10, &small);
        expect_matches_dense(p, r, neig, 1e-10);
        /* the basis holds at most neig + 1 + 2·block columns (the solver's
         * least), a block per step from the first one */
        EXPECT_GT((r.steps + 1) * block, neig + 1 + 2 * block) << "no restart was needed";
    }
}

/* M without mass at half the DOFs: only the finite eigenvalues come back,
 * those of M x = μ K x with μ = 1/λ > 0, even when more are asked for than
 * there are. */
TEST(BlockLanczos, SingularMassGivesOnlyFiniteEigenvalues)
{
    pencil p = random_pencil(80, 4, 99u, 0.5);
    solve_dense_finite(p);
    const int32_t finite = static_cast<int32_t>(p.lambda.size());
    ASSERT_GT(finite, 20);
    ASSERT_LT(finite, 60);
    for (int32_t neig : {8, finite, finite + 5}) {
        SCOPED_TRACE(neig);
        run_result r = run(p, neig);
        expect_matches_dense(p, r, std::min(neig, finite), 1e-10);
    }
}

/* The square grid: every λ(i, j) with i != j is double. None may be lost or
 * returned twice over: the eigenvalues with their multiplicities from the
 * closed form, the modes orthonormal (M = I) and each a true eigenvector. */
void expect_grid_spectrum(const pencil &p, const run_result &r, const std::vector<double> &exact,
                          int32_t neig)
{
    ASSERT_EQ(r.cause, solver_done);
    ASSERT_EQ(r.nconv, neig);
    expect_sturm_count(r, exact);
    for (int32_t j = 0; j < neig; j++) {
        EXPECT_NEAR(r.lambda[j], exact[j], 1e-10 * exact[j]) << j;
        EXPECT_LT(backward_error(p, r, j), 1e-10) << j;
        for (int32_t k = 0; k < j; k++) {
            double dot = 0;
            for (int32_t i = 0; i < p.n; i++)
                dot += r.modes[static_cast<size_t>(i) * neig + j] *
                       r.modes[static_cast<size_t>(i) * neig + k];
            EXPECT_LT(std::fabs(dot), 1e-8) << j << ", " << k;
        }
    }
}

TEST(BlockLanczos, RepeatedEigenvaluesAreNeitherLostNorDoubled)
{
    pencil p = grid_pencil(20, 20);
    const std::vector<double> exact = grid_eigenvalues(20, 20);
    /* λ(1, 2) = λ(2, 1) are the second and third: neig 2 splits the pair,
     * 12 and 30 end on one whole, 31 splits the next */
    ASSERT_EQ(exact[1], exact[2]);
    for (int32_t neig : {2, 12, 30, 31}) {
        SCOPED_TRACE(neig);
        run_result r = run(p, neig);
        expect_grid_spectrum(p, r, exact, neig);
    }
}

/* A start block that is symmetric on a symmetric problem spans a Krylov
 * space without the antisymmetric modes. Two equal grids side by side,
 * uncoupled, the start block equal on both: every step computes both
 * halves with the same operations on the same values (the coupling is
 * exactly zero), so the basis stays symmetric to the bit and no [x; −x]
 * can ever enter it. Each grid eigenvalue is double, once [x; x], once
 * [x; −x]; the Lanczos run finds only the first, and the Sturm count, twice
 * as large, must send in the fresh block that finds the second. The mirror
 * x → nx − 1 − x of one grid is the same situation up to rounding, which
 * lets the antisymmetric modes in by itself: the result must be complete
 * whichever way they come. */
TEST(BlockLanczos, SturmCheckFindsTheModesAStartBlockMisses)
{
    const int32_t nx = 9, ny = 7, g = nx * ny, block = 4;
    pencil twin = grid_pencil(nx, 2 * ny);
    for (int32_t x = 0; x < nx; x++)
        twin.K[static_cast<size_t>((ny - 1) * nx + x) * twin.hbw + nx] = 0.0;
    std::vector<double> twin_exact;
    for (double l : grid_eigenvalues(nx, ny))
        twin_exact.insert(twin_exact.end(), {l, l});
    std::vector<double> twin_start(static_cast<size_t>(2 * g) * block);
    for (int32_t i = 0; i < g; i++)
        for (int32_t j = 0; j < block; j++)
            twin_start[static_cast<size_t>(i) * block + j] =
                twin_start[static_cast<size_t>(i + g) * block + j] = std::sin(1.0 + i * (j + 1));

    /* 20 × 11 points: sin(iπ(x + 1)/21) is antisymmetric under the mirror
     * for even i */
    const int32_t mx = 20, my = 11;
    pencil mirror = grid_pencil(mx, my);
    int32_t mirror_odd = 0;
    for (int32_t j = 0; j < 12; j++)
        mirror_odd += grid_modes(mx, my)[j].i % 2 == 0;
    std::vector<double> mirror_start(static_cast<size_t>(mx * my) * block);
    for (int32_t y = 0; y < my; y++)
        for (int32_t x = 0; x < mx; x++)
            for (int32_t j = 0; j < block; j++) {
                const int32_t far = std::min(x, mx - 1 - x);
                mirror_start[static_cast<size_t>(y * mx + x) * block + j] =
                    std::cos(0.3 + far * (j + 1) + y * 0.7);
            }

    struct start_case {
        const char *name;
        const pencil &p;
        std::vector<double> exact;
        const std::vector<double> &start;
        int32_t (*partner)(int32_t i, int32_t n); /* the row that row i is mirrored to */
        int32_t odd;                              /* antisymmetric modes among the wanted */
    };
    const start_case cases[] = {
        {"twin grids", twin, twin_exact, twin_start,
         [](int32_t i, int32_t n) { return (i + n / 2) % n; }, 6},
        {"mirrored grid", mirror, grid_eigenvalues(mx, my), mirror_start,
         [](int32_t i, int32_t) { return i - 2 * (i % mx) + mx - 1; }, mirror_odd},
    };
    const int32_t neig = 12;
    for (const start_case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.exact[neig - 1], c.exact[neig]) << "neig ends inside an eigenspace";
        const lanczos_settings set = {block, 0, c.start.data()};
        run_result r = run(c.p, neig, 1e-10, &set);
        expect_grid_spectrum(c.p, r, c.exact, neig);
        /* The modes span whole eigenspaces, each the sum of its symmetric
         * and antisymmetric parts, whatever basis of a double eigenvalue
         * came back: their squared antisymmetric parts add up to the count
         * of antisymmetric modes. */
        double odd = 0;
        for (int32_t j = 0; j < r.nconv; j++)
            for (int32_t i = 0; i < c.p.n; i++) {
                const double a = r.modes[static_cast<size_t>(i) * r.nconv + j];
                const double b = r.modes[static_cast<size_t>(c.partner(i, c.p.n)) * r.nconv + j];
                odd += 0.25 * (a - b) * (a - b);
            }
        EXPECT_NEAR(odd, c.odd, 1e-8);
    }
}

/* The eigenvalues of the default solver, which shares the factor of K but
 * measures every estimate on K and M themselves. */
std::vector<double> inverse_eigenvalues(const pencil &p, int32_t neig)
{
    std::vector<double> lambda(neig), modes(static_cast<size_t>(p.n) * neig);
    int32_t passes = 10000, nconv = 0;
    EXPECT_EQ(inverse_iteration(p.K.data(), p.M.data(), p.n, p.hbw, p.hbw, neig, &passes, 1e-12,
                                &nconv, lambda.data(), modes.data(), 1),
              solver_done);
    EXPECT_EQ(nconv, neig);
    return lambda;
}

/* pair_residuals of the returned pairs, each at most tol. */
void expect_residuals_hold(const pencil &p, const run_result &r, double tol)
{
    std::vector<double> residual(std::max(r.nconv, 1)), work(2 * static_cast<size_t>(p.n));
    pair_residuals(p.K.data(), p.M.data(), p.n, p.hbw, p.hbw, r.modes.data(), r.nconv,
                   r.lambda.data(), r.nconv, residual.data(), work.data());
    for (int32_t j = 0; j < r.nconv; j++)
        EXPECT_LE(residual[j], tol) << "pair " << j;
}

/* Nearly singular K: free beams on soft springs, whose two rigid-body modes
 * lie eight to ten decades below the bending modes in λ, and a cantilever
 * with lumped masses (M singular), asked for as many modes as M has rank.
 * The reference is dsygv on M x = μ K x, which resolves the soft modes far
 * better than K x = λ M x does; still, their eigenvalues move by about 1e-6
 * with the rounding of K's factor (two dense solvers differ by that much),
 * so the dense check is loose and the tight one is against the default
 * solver: to 1e-7, as the projected problem of Lanczos, solved to about
 * ε·θ_max, leaves the λ of bending modes nine decades above the rigid ones
 * (the strip's fourth mode) no closer. Wrong pairs once came back as
 * converged here: 1663 for 487.6 on one element, 0.024 and 0.033 for
 * 0.0257 and 0.0445 on twenty, 332.51 for 334.05 on the strip. */
TEST(BlockLanczos, SoftSpringBeamsMatchInverseIterationAndTheDenseSolution)
{
    const double EI = 2.1e5, mu = 7.85, L = 3, soft = 1e-6 * EI / (L * L * L);
    struct beam_case {
        const char *name;
        pencil p;
        int32_t neig;
    };
    beam_case cases[] = {
        {"one element", soft_spring_beam(1, EI, mu, L, soft), 3},
        {"twenty elements", soft_spring_beam(20, EI, mu, L, soft), 6},
        {"steel strip", soft_spring_beam(60, 700, 3.14, 1, 1e-3), 5},
        {"lumped cantilever", lumped_cantilever(12, 5u), 12},
    };
    for (beam_case &c : cases) {
        SCOPED_TRACE(c.name);
        solve_dense_finite(c.p);
        ASSERT_GE(static_cast<int32_t>(c.p.lambda.size()), c.neig);
        const std::vector<double> inverse = inverse_eigenvalues(c.p, c.neig);
        run_result r = run(c.p, c.neig, 1e-8);
        ASSERT_EQ(r.cause, solver_done);
        ASSERT_EQ(r.nconv, c.neig);
        EXPECT_EQ(r.why.rejected, 0);
        expect_sturm_count(r, c.p.lambda);
        expect_residuals_hold(c.p, r, 1e-8);
        for (int32_t j = 0; j < c.neig; j++) {
            EXPECT_NEAR(r.lambda[j], inverse[j], 1e-7 * inverse[j]) << j;
            EXPECT_NEAR(r.lambda[j], c.p.lambda[j], 1e-5 * c.p.lambda[j]) << j;
        }
    }
}

/* Twelve modes of a beam on soft springs span eleven decades: there the
 * rounding of the projected problem of a block of eight keeps the deepest
 * Ritz vectors from a backward error of 1e-8, though their coupling bound
 * settles them. They are not returned, and the count says how many; a
 * looser tolerance takes them all. Whatever is returned holds its
 * tolerance and is right. */
TEST(BlockLanczos, PairsWhoseResidualMissesTheToleranceAreNotReturned)
{
    const double EI = 1538.5, L = 2.45;
    pencil p = soft_spring_beam(27, EI, 4.3, L, 5e-6 * EI / (L * L * L));
    const int32_t neig = 12;
    const std::vector<double> inverse = inverse_eigenvalues(p, neig);
    const lanczos_settings eight = {8, 0, nullptr};
    for (double tol : {1e-8, 1e-6}) {
        SCOPED_TRACE(tol);
        run_result r = run(p, neig, tol, &eight);
        ASSERT_EQ(r.cause, solver_done);
        EXPECT_GT(r.steps, 0) << "ended before the step limit";
        EXPECT_EQ(r.nconv + r.why.rejected, neig);
        if (tol < 1e-7) {
            EXPECT_GT(r.why.rejected, 0);
        } else {
            EXPECT_EQ(r.why.rejected, 0);
        }
        expect_residuals_hold(p, r, tol);
        for (int32_t j = 0; j < r.nconv; j++)
            EXPECT_NEAR(r.lambda[j], inverse[j], 1e-6 * inverse[j]) << j;
    }
}

/* A tolerance so loose that Ritz values settle far from their eigenvalues:
 * the count below σ finds more eigenvalues than pairs, the rounds of fresh
 * blocks run out, and the call says so (sturm_ok 0) with the true count. */
TEST(BlockLanczos, SturmCountThatDisagreesIsReported)
{
    pencil p = random_pencil(120, 5, 11u);
    solve_dense(p);
    const int32_t neig = 10;
    run_result r = run(p, neig, 1e-1);
    ASSERT_EQ(r.cause, solver_done);
    ASSERT_EQ(r.nconv, neig);
    EXPECT_EQ(r.why.sturm_ok, 0);
    EXPECT_EQ(r.why.sturm, count_below(p.lambda, r.why.sigma));
    EXPECT_GT(r.why.sturm, count_below(r.lambda, r.why.sigma));
}

/* Failure paths: nothing returned, the cause, and every block released. */
TEST(BlockLanczos, FailurePathsReturnNothingAndReleaseEverything)
{
    pencil chain = empty_pencil(6, 2);
    for (int32_t i = 0; i < 6; i++) {
        chain.K[static_cast<size_t>(i) * 2] = 2.0;
        chain.K[static_cast<size_t>(i) * 2 + 1] = i + 1 < 6 ? -1.0 : 0.0;
        chain.M[static_cast<size_t>(i) * 2] = 1.0;
    }
    pencil refused = chain;
    refused.K[2 * 2] = -3.0; /* row 2 on its own: the pivot −3 */
    refused.K[1 * 2 + 1] = 0.0;
    pencil massless = chain;
    std::fill(massless.M.begin(), massless.M.end(), 0.0);
    pencil none = empty_pencil(0, 2);
    /* θ = 1/λ about 1e600: the operator's vectors leave the doubles. */
    pencil beyond = chain;
    for (int32_t i = 0; i < 12; i++) {
        beyond.K[static_cast<size_t>(i)] *= 1e-300;
        beyond.M[static_cast<size_t>(i)] *= 1e300;
    }
    struct failure_case {
        const char *name;
        const pencil &p;
        int32_t neig, fail_at, cause;
    };
    const failure_case cases[] = {
        {"K refused at row 2", refused, 3, 0, solver_refused},
        {"no rows", none, 3, 0, solver_no_rows},
        {"M zero", massless, 3, 0, solver_vectors_lost},
        {"no pair wanted", chain, 0, 0, solver_vectors_lost},
        {"the solver's block", chain, 3, 1, solver_no_memory},
        {"LAPACK's work", chain, 3, 2, solver_no_memory},
        {"numbers beyond the doubles", beyond, 3, 0, solver_overflow},
    };
    for (const failure_case &c : cases)
        for (int32_t threads : {1, 3}) {
            SCOPED_TRACE(testing::Message() << c.name << ", threads " << threads);
            const int64_t live = alloc_live_count();
            alloc_fail_at(c.fail_at);
            run_result r = run(c.p, c.neig, 1e-10, nullptr, threads, 50);
            alloc_fail_at(0);
            EXPECT_EQ(alloc_live_count(), live);
            EXPECT_EQ(r.cause, c.cause);
            EXPECT_EQ(r.nconv, 0);
            EXPECT_EQ(r.steps, 50);
            EXPECT_EQ(r.why.sturm, -1);
            if (c.cause == solver_refused) {
                EXPECT_EQ(r.why.refusal.row, 2);
                EXPECT_EQ(r.why.refusal.pivot, -3.0);
            } else {
                EXPECT_EQ(r.why.refusal.row, -1);
            }
        }
    /* The order-zero call allocates nothing: a pending failure stays pending. */
    alloc_fail_at(1);
    run_result r = run(none, 3);
    void *probe = zero_alloc(1, sizeof(double));
    alloc_fail_at(0);
    EXPECT_EQ(probe, nullptr);
    zero_free(probe);
}

/* The poll is asked after every block step and by the Sturm count once per
 * row (K here is too small for the factorisation to ask): a yes at any of
 * them ends the call with nothing returned. */
TEST(BlockLanczos, InterruptEndsTheCallWithNothing)
{
    pencil p = grid_pencil(8, 8);
    int32_t questions = 0;
    {
        scripted_poll never(0);
        run_result r = run(p, 5);
        ASSERT_EQ(r.cause, solver_done);
        questions = never.asked();
        EXPECT_GE(questions, r.steps + p.n) << "each step and each row of the count";
    }
    for (int32_t k : {1, 2, questions - p.n / 2, questions})
        for (int32_t threads : {1, 3}) {
            SCOPED_TRACE(testing::Message() << "yes at question " << k << ", threads " << threads);
            const int64_t live = alloc_live_count();
            scripted_poll poll(k);
            run_result r = run(p, 5, 1e-10, nullptr, threads);
            EXPECT_EQ(poll.asked(), k);
            EXPECT_EQ(r.cause, solver_interrupted);
            EXPECT_EQ(r.nconv, 0);
            EXPECT_EQ(r.steps, 10000);
            EXPECT_EQ(alloc_live_count(), live);
        }
}



/* A pencil whose block steps ask the poll several times inside their
 * kernels (the factorisation, n·hbw², less than interrupt_work, asks
 * nothing): a yes at any question ends the call at once, with nothing
 * returned, no kernel begun and no work metered after it, nothing
 * allocated and no thread left, every question asked on the caller's
 * thread. */
TEST(BlockLanczos, InterruptInsideAStepEndsTheCall)
{
    const pencil p = random_pencil(8000, 40, 5u);
    ASSERT_LT(static_cast<int64_t>(p.n) * p.hbw * p.hbw, interrupt_work);
    const int32_t neig = 8, limit = 3;
    const lanczos_settings eight = {8, 0, nullptr}; /* steps of eight vectors */
    int32_t questions = 0;
    {
        scripted_poll never(0);
        run_result r = run(p, neig, 1e-10, &eight, 3, limit);
        ASSERT_EQ(r.cause, solver_done);
        ASSERT_EQ(r.steps, -(limit + 1));
        questions = never.asked();
        EXPECT_EQ(never.asked_off_thread(), 0);
    }
    /* After each step, and more than once inside it. */
    EXPECT_GT(questions, 2 * (limit + 1));
    const int32_t threads_before = thread_count();
    for (int32_t k : {1, 2, questions / 2, questions - 1, questions})
        for (int32_t threads : {1, 3}) {
            SCOPED_TRACE(testing::Message() << "yes at question " << k << " of " << questions
                                            << ", threads " << threads);
            const int64_t live = alloc_live_count();
            scripted_poll poll(k);
            starts_after_yes starts;
            run_result r = run(p, neig, 1e-10, &eight, threads, limit);
            EXPECT_EQ(r.cause, solver_interrupted);
            EXPECT_EQ(r.nconv, 0);
            EXPECT_EQ(r.steps, limit);
            EXPECT_EQ(poll.asked(), k);
            EXPECT_EQ(poll.asked_off_thread(), 0);
            EXPECT_EQ(starts.seen(), 0) << "a kernel began after the poll said yes";
            EXPECT_EQ(interrupt_work_after_yes(), 0) << "work was done after the poll said yes";
            EXPECT_EQ(alloc_live_count(), live);
            EXPECT_EQ(thread_count_settled(threads_before), threads_before);
        }
}

/* A stop inside the factorisation of K is an interrupt, not a refusal. */
TEST(BlockLanczos, InterruptInTheFactorisationIsNoRefusal)
{
    const int32_t hbw = 64, n = static_cast<int32_t>(2 * interrupt_work / (64 * 64)) + 10;
    pencil p = empty_pencil(n, hbw);
    for (int32_t i = 0; i < n; i++) {
        p.K[static_cast<size_t>(i) * hbw] = 2.0 * hbw;
        for (int32_t d = 1; d < hbw && i + d < n; d++)
            p.K[static_cast<size_t>(i) * hbw + d] = -1.0;
        p.M[static_cast<size_t>(i) * hbw] = 1.0;
    }
    const int64_t live = alloc_live_count();
    scripted_poll poll(1);
    run_result r = run(p, 2);
    EXPECT_EQ(poll.asked(), 1);
    EXPECT_EQ(r.cause, solver_interrupted);
    EXPECT_EQ(r.why.refusal.row, -1);
    EXPECT_EQ(r.nconv, 0);
    EXPECT_EQ(alloc_live_count(), live);
}

/* The step limit ends the iteration one step beyond it, reported negated,
 * with the pairs settled by then: the leading ones of the dense solution
 * (all that are wanted, shortly before the end, when only the one beyond
 * them that the Sturm check needs is missing) — or the whole checked result
 * when the Ritz pairs computed at the limit settle the target. */
TEST(BlockLanczos, StepLimitReturnsTheSettledLeadingPairs)
{
    pencil p = random_pencil(200, 5, 17u);
    solve_dense(p);
    const int32_t neig = 30;
    run_result full = run(p, neig);
    ASSERT_EQ(full.cause, solver_done);
    ASSERT_GT(full.steps, 4);
    for (int32_t limit : {1, full.steps / 2, full.steps - 2}) {
        SCOPED_TRACE(limit);
        const int64_t live = alloc_live_count();
        run_result r = run(p, neig, 1e-10, nullptr, 1, limit);
        EXPECT_EQ(alloc_live_count(), live);
        ASSERT_EQ(r.cause, solver_done);
        if (r.steps > 0) {
            /* The Ritz pairs computed at the limit may have settled them
             * all (unlimited, the basis grew on to its next restart). */
            EXPECT_EQ(r.steps, limit + 1);
            EXPECT_EQ(r.nconv, neig);
            EXPECT_EQ(r.why.sturm_ok, 1);
        } else {
            EXPECT_EQ(r.steps, -(limit + 1));
            EXPECT_LE(r.nconv, neig);
            EXPECT_EQ(r.why.sturm, -1);
            EXPECT_EQ(r.why.sturm_ok, 0);
        }
        if (limit == 1) {
            EXPECT_LT(r.nconv, neig);
        }
        for (int32_t j = 0; j < r.nconv; j++) {
            EXPECT_NEAR(r.lambda[j], p.lambda[j], 1e-10 * p.lambda[j]) << j;
            EXPECT_NEAR(alignment(r, j, &p.X[static_cast<size_t>(j) * p.n], p.n), 1.0, 1e-8) << j;
        }
    }
}

TEST(BlockLanczos, SameBitsForEveryThreadCount)
{
    pencil p = grid_pencil(30, 100);
    run_result a = run(p, 6, 1e-10, nullptr, 1);
    for (int32_t t : {2, 3, 8}) {
        run_result b = run(p, 6, 1e-10, nullptr, t);
        EXPECT_EQ(a.nconv, b.nconv);
        EXPECT_EQ(0, std::memcmp(a.lambda.data(), b.lambda.data(), 6 * sizeof(double)));
        EXPECT_EQ(0, std::memcmp(a.modes.data(), b.modes.data(), a.modes.size() * sizeof(double)));
    }
}

/* A diagonal M given as its diagonal alone (half bandwidth 1) gives the
 * bits of the same M as a band, Sturm count included; band_diagonal takes
 * it from the band and refuses a band with an entry off the diagonal. */
TEST(BlockLanczos, DiagonalMassAsItsDiagonalGivesTheSameBits)
{
    for (const pencil &p : {grid_pencil(12, 40), lumped_cantilever(60, 7)}) {
        std::vector<double> d(static_cast<size_t>(p.n), -1.0);
        ASSERT_EQ(1, band_diagonal(p.M.data(), p.n, p.hbw, d.data()));
        for (int32_t threads : {1, 3}) {
            run_result band = run(p, 8, 1e-10, nullptr, threads);
            run_result diag = run(p, 8, 1e-10, nullptr, threads, 10000, d.data());
            ASSERT_EQ(band.cause, solver_done);
            ASSERT_EQ(band.nconv, 8);
            EXPECT_EQ(band.nconv, diag.nconv);
            EXPECT_EQ(band.steps, diag.steps);
            EXPECT_EQ(band.why.sturm, diag.why.sturm);
            EXPECT_EQ(band.why.sturm_ok, 1);
            EXPECT_EQ(0, std::memcmp(band.lambda.data(), diag.lambda.data(), 8 * sizeof(double)));
            EXPECT_EQ(0, std::memcmp(band.modes.data(), diag.modes.data(),
                                     band.modes.size() * sizeof(double)));
        }
    }
    pencil consistent = soft_spring_beam(10, 100.0, 2.0, 3.0, 1.0);
    std::vector<double> d(static_cast<size_t>(consistent.n), -1.0);
    EXPECT_EQ(0, band_diagonal(consistent.M.data(), consistent.n, consistent.hbw, d.data()));
    EXPECT_EQ(d[0], -1.0);
}

} // namespace
