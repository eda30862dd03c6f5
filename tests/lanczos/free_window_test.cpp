/* Free-free pencils and frequency windows by spectrum_lanczos, against the
 * dense solution and the closed form of a grid. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "base/base.h"
#include "eigen/eigen.h"
#include "lanczos/lanczos.h"
#include "lanczos/pencils.h"
#include "support/failure_probe.h"

using namespace torvak;

namespace {

struct spectrum_result {
    int32_t cause = -1, nconv = -5, steps = 0;
    std::vector<double> lambda, modes;
    spectrum_outcome why = {};
};

spectrum_result run(const pencil &p, const spectrum_request &req, int32_t neig,
                    int32_t threads = 1, double tol = 1e-10)
{
    spectrum_result r;
    r.lambda.assign(std::max(neig, 1), 0.0);
    r.modes.assign(static_cast<size_t>(p.n) * std::max(neig, 1), 0.0);
    r.steps = 10000;
    const km_pencil P = band_pencil(p.K.data(), p.M.data(), p.n, p.hbw, p.hbw);
    r.cause = spectrum_lanczos(P, req, neig, &r.steps, tol, threads, &r.nconv, r.lambda.data(),
                               r.modes.data(), &r.why);
    return r;
}

/* ‖K·x − λ·M·x‖ / ((‖K‖₁ + |λ|·‖M‖₁)·‖x‖) of pair j, and the largest
 * |x_iᵀ·M·x_j| / (‖x_i‖_M·‖x_j‖_M) over i ≠ j. */
double residual(const pencil &p, const spectrum_result &r, int32_t j)
{
    const int32_t n = p.n;
    std::vector<double> x(n), kx(n), mx(n);
    for (int32_t i = 0; i < n; i++)
        x[i] = r.modes[static_cast<size_t>(i) * r.nconv + j];
    band_block_product(p.K.data(), x.data(), kx.data(), n, p.hbw, 1);
    band_block_product(p.M.data(), x.data(), mx.data(), n, p.hbw, 1);
    double res = 0, len = 0;
    for (int32_t i = 0; i < n; i++) {
        const double d = kx[i] - r.lambda[j] * mx[i];
        res += d * d;
        len += x[i] * x[i];
    }
    return std::sqrt(res / len) /
           (band_norm1(p.K.data(), n, p.hbw) + std::fabs(r.lambda[j]) * band_norm1(p.M.data(), n, p.hbw));
}

double worst_m_cosine(const pencil &p, const spectrum_result &r)
{
    const int32_t n = p.n, q = r.nconv;
    std::vector<double> X(static_cast<size_t>(n) * q), MX(X.size());
    for (int32_t i = 0; i < n; i++)
        for (int32_t j = 0; j < q; j++)
            X[static_cast<size_t>(i) * q + j] = r.modes[static_cast<size_t>(i) * q + j];
    band_block_product(p.M.data(), X.data(), MX.data(), n, p.hbw, q);
    auto dot = [&](int32_t a, int32_t b) {
        double s = 0;
        for (int32_t i = 0; i < n; i++)
            s += X[static_cast<size_t>(i) * q + a] * MX[static_cast<size_t>(i) * q + b];
        return s;
    };
    double worst = 0;
    for (int32_t a = 0; a < q; a++)
        for (int32_t b = 0; b < a; b++)
            worst = std::max(worst, std::fabs(dot(a, b)) / std::sqrt(dot(a, a) * dot(b, b)));
    return worst;
}

/* A free-free beam: the soft-spring beam without its springs. */
pencil free_beam(int32_t ne) { return soft_spring_beam(ne, 2.1e5, 7.85, 3.0, 0.0); }

/* The lowest neig eigenvalues of K x = λ M x for a singular K, by the plain
 * solver on K + c·M (positive definite, eigenvalues λ + c): a reference far
 * closer for the bending modes than the dense solution, whose rounding is
 * of the largest eigenvalue's scale. */
std::vector<double> shifted_reference(const pencil &p, double c, int32_t neig)
{
    std::vector<double> K = p.K;
    for (size_t e = 0; e < K.size(); e++)
        K[e] = K[e] + c * p.M[e];
    std::vector<double> lambda(neig), modes(static_cast<size_t>(p.n) * neig);
    int32_t steps = 10000, nconv = 0;
    lanczos_outcome why;
    EXPECT_EQ(block_lanczos(K.data(), p.M.data(), p.n, p.hbw, p.hbw, neig, &steps, 1e-12, 1,
                            &nconv, lambda.data(), modes.data(), &why),
              solver_done);
    EXPECT_EQ(nconv, neig);
    for (double &l : lambda)
        l = l - c;
    return lambda;
}

TEST(SpectrumLanczos, FreeBeamGivesTwoRigidModesThenTheBendingModes)
{
    pencil p = free_beam(40);
    solve_dense(p);
    const int32_t neig = 8;
    const std::vector<double> reference = shifted_reference(p, p.lambda[2], neig);
    const spectrum_result r = run(p, {1, 0, 0.0, 0.0}, neig);
    ASSERT_EQ(r.cause, solver_done);
    ASSERT_EQ(r.nconv, neig);
    EXPECT_EQ(r.why.rigid, 2);
    EXPECT_EQ(r.why.run.sturm_ok, 1);
    EXPECT_EQ(r.why.nshift, 2) << "one run for the rigid modes, one for the rest";
    EXPECT_LT(r.why.shift[0], 0.0);
    const double scale = band_norm1(p.K.data(), p.n, p.hbw) / band_norm1(p.M.data(), p.n, p.hbw);
    for (int32_t j = 0; j < neig; j++) {
        EXPECT_GE(r.lambda[j], 0.0) << j;
        EXPECT_LT(residual(p, r, j), 1e-12) << j;
        if (j < 2) {
            EXPECT_LT(r.lambda[j], rigid_threshold * scale) << j;
        } else {
            EXPECT_NEAR(r.lambda[j], reference[j], 1e-10 * reference[j]) << j;
            EXPECT_NEAR(r.lambda[j], p.lambda[j], 1e-8 * p.lambda[j]) << j;
        }
    }
    EXPECT_LT(worst_m_cosine(p, r), 1e-10);
    /* The rigid modes span w = a + b·x (θ = b): each is a·(1, 0) + b·(x, 1)
     * at every node. */
    const double h = 3.0 / 40;
    for (int32_t j = 0; j < 2; j++) {
        auto at = [&](int32_t row) { return r.modes[static_cast<size_t>(row) * r.nconv + j]; };
        const double b = at(1), a = at(0);
        for (int32_t node = 0; node <= 40; node++) {
            EXPECT_NEAR(at(2 * node), a + b * node * h, 1e-10) << node;
            EXPECT_NEAR(at(2 * node + 1), b, 1e-10) << node;
        }
    }
}

TEST(SpectrumLanczos, FreeModesAreTheSameBitsForEveryThreadCount)
{
    const pencil p = free_beam(60);
    const spectrum_result a = run(p, {1, 0, 0.0, 0.0}, 6, 1);
    for (int32_t threads : {2, 3, 8}) {
        const spectrum_result b = run(p, {1, 0, 0.0, 0.0}, 6, threads);
        ASSERT_EQ(b.nconv, a.nconv);
        EXPECT_EQ(b.lambda, a.lambda) << threads;
        EXPECT_EQ(b.modes, a.modes) << threads;
    }
}

TEST(SpectrumLanczos, FreeWithFewerPairsThanRigidModesReturnsRigidOnes)
{
    const pencil p = free_beam(20);
    const spectrum_result r = run(p, {1, 0, 0.0, 0.0}, 1);
    ASSERT_EQ(r.cause, solver_done);
    ASSERT_EQ(r.nconv, 1);
    EXPECT_EQ(r.why.rigid, 2);
    EXPECT_EQ(r.why.run.sturm_ok, 1);
    EXPECT_LT(residual(p, r, 0), 1e-12);
}

TEST(SpectrumLanczos, FreeRefusesAnIndefiniteKAtItsFirstNegativePivot)
{
    pencil p = free_beam(10);
    p.K[static_cast<size_t>(6) * p.hbw] -= 1e6; /* row 6: w of node 3 */
    const spectrum_result r = run(p, {1, 0, 0.0, 0.0}, 4);
    EXPECT_EQ(r.cause, solver_refused);
    EXPECT_EQ(r.nconv, 0);
    EXPECT_GE(r.why.run.refusal.row, 0);
    EXPECT_LT(r.why.run.refusal.pivot, 0.0);
}

/* Windows on a 24 × 24 grid (exact double eigenvalues) against its closed
 * form: bounds between eigenvalues, around a double one, from zero, wide
 * enough for several slices, and capped. Ends on an eigenvalue (as a
 * frequency from an earlier call is) take it in; ends on the eigenvalues
 * at both sides of a slice leave its centre as near to one as to the
 * other. */
TEST(SpectrumLanczos, WindowsReturnExactlyThePairsInside)
{
    const int32_t nx = 24;
    const pencil p = grid_pencil(nx, nx);
    const std::vector<double> exact = grid_eigenvalues(nx, nx);
    /* Halfway between the first two distinct eigenvalues from index i on. */
    auto gap_after = [&](int32_t i) {
        while (exact[i + 1] - exact[i] < 1e-9)
            i++;
        return 0.5 * (exact[i] + exact[i + 1]);
    };
    /* A double eigenvalue: exact[d] == exact[d + 1] to rounding. */
    int32_t d = 8;
    while (std::fabs(exact[d + 1] - exact[d]) > 1e-12)
        d++;
    /* The first simple eigenvalue from index i on. */
    auto simple_from = [&](int32_t i) {
        while (exact[i] - exact[i - 1] < 1e-9 * exact[i] ||
               exact[i + 1] - exact[i] < 1e-9 * exact[i])
            i++;
        return i;
    };
    /* Both ends on eigenvalues, the centre between them clear of every
     * eigenvalue (a centre on one is a case of its own above). */
    const int32_t s1 = simple_from(12);
    auto clear_centre = [&](int32_t e) {
        const double centre = 0.5 * (exact[s1] + exact[e]);
        for (double l : exact)
            if (std::fabs(l - centre) < 1e-4 * centre)
                return false;
        return true;
    };
    /* Two simple (diagonal) eigenvalues 2·f(p), 2·f(q) of the grid have
     * the double f(p) + f(q) at their centre. */
    const int32_t s3 = simple_from(s1 + 1);
    int32_t s2 = s1 + 9;
    while (!clear_centre(s2) && s2 < s1 + 40)
        s2++;
    ASSERT_TRUE(clear_centre(s2));
    struct window_case {
        const char *what;
        double lo, hi;
        int32_t neig;
    } cases[] = {
        {"from zero", 0.0, gap_after(9), 50},
        {"inside", gap_after(20), gap_after(37), 50},
        {"ends just below a double", gap_after(3), exact[d] * (1 - 1e-9), 50},
        {"starts just above a double", exact[d] * (1 + 1e-9), gap_after(d + 12), 50},
        {"spans a double", gap_after(d - 1), gap_after(d + 1), 50},
        {"several slices", gap_after(30), gap_after(150), 200},
        {"capped", gap_after(10), gap_after(60), 20},
        {"empty", exact[5] * (1 + 1e-9), gap_after(5), 10},
        {"centred on an eigenvalue", exact[60] - 0.08, exact[60] + 0.08, 50},
        {"centred on a double", exact[d] - 0.05, exact[d] + 0.05, 50},
        {"open above", gap_after(40), INFINITY, 15},
        {"ends on an eigenvalue", gap_after(3), exact[s1], 50},
        {"starts on an eigenvalue", exact[s1], gap_after(s1 + 8), 50},
        {"both ends on eigenvalues", exact[s1], exact[s2], 50},
        {"open above from an eigenvalue", exact[s2], INFINITY, 8},
        {"ends on simple eigenvalues, a double at the centre", exact[s1], exact[s3], 50},
        {"open above, fewer left than neig", gap_after(static_cast<int32_t>(exact.size()) - 6),
         INFINITY, 15},
        {"open above the whole spectrum", exact.back() * 1.01, INFINITY, 5},
    };
    for (const window_case &c : cases) {
        SCOPED_TRACE(c.what);
        const spectrum_result r = run(p, {0, 1, c.lo, c.hi}, c.neig);
        ASSERT_EQ(r.cause, solver_done);
        /* An eigenvalue on an end to rounding is inside. */
        const int32_t below_lo = count_below(exact, c.lo * (1 - 1e-12));
        const int32_t top = static_cast<int32_t>(exact.size());
        const int32_t inside = std::isfinite(c.hi) ? count_below(exact, c.hi * (1 + 1e-12)) -
                                                         below_lo
                                                   : -1;
        const int32_t expect = std::min(inside < 0 ? top - below_lo : inside, c.neig);
        ASSERT_EQ(r.nconv, expect);
        EXPECT_EQ(r.why.count_lo, below_lo);
        if (inside < 0 && expect < c.neig) {
            EXPECT_EQ(r.why.count_hi, top) << "the last count holds every eigenvalue";
            EXPECT_EQ(r.why.run.sturm_ok, expect > 0 ? 1 : 0);
        }
        if (inside >= 0) {
            EXPECT_EQ(r.why.count_hi, below_lo + inside);
            EXPECT_EQ(r.why.in_window, inside);
        }
        EXPECT_EQ(r.why.capped, inside > c.neig ? 1 : 0);
        for (int32_t j = 0; j < r.nconv; j++) {
            EXPECT_NEAR(r.lambda[j], exact[below_lo + j], 1e-10 * exact[below_lo + j]) << j;
            EXPECT_LT(residual(p, r, j), 1e-10) << j;
        }
        if (r.nconv > 0) {
            EXPECT_LT(worst_m_cosine(p, r), 1e-8);
        }
        if (expect > 40) {
            EXPECT_GE(r.why.nshift, 3) << "a wide window is sliced";
        }
    }
}

/* An upper end so high that K − σ·M overflows (σ·M beyond the doubles)
 * lies above every eigenvalue the pencil can hold: the window is open
 * above, not a refusal of K. */
TEST(SpectrumLanczos, AnEndBeyondTheDoublesIsOpenAbove)
{
    pencil p = grid_pencil(8, 8);
    for (double &m : p.M)
        m = m * 100.0;
    std::vector<double> exact = grid_eigenvalues(8, 8);
    for (double &l : exact)
        l = l / 100.0;
    const double lo = 0.5 * (exact[9] + exact[10]);
    const spectrum_result r = run(p, {0, 1, lo, 1e307}, 5);
    ASSERT_EQ(r.cause, solver_done);
    ASSERT_EQ(r.nconv, 5);
    EXPECT_EQ(r.why.count_lo, 10);
    EXPECT_EQ(r.why.run.sturm_ok, 1);
    for (int32_t j = 0; j < 5; j++)
        EXPECT_NEAR(r.lambda[j], exact[10 + j], 1e-10 * exact[10 + j]) << j;
}

/* A lower end so high that K − σ·M holds finite entries whose rows' sums
 * overflow: no pivot test can be made there, which says nothing of K. The
 * call ends in overflow, not in a refusal of K. */
TEST(SpectrumLanczos, ALowerEndBeyondTheDoublesIsOverflowNotRefusal)
{
    const pencil p = soft_spring_beam(10, 1.0, 1.0, 1.0, 1.0);
    double largest = 0.0;
    for (int32_t i = 0; i < p.n; i++)
        largest = std::max(largest, p.M[static_cast<size_t>(i) * p.hbw]);
    const double lo = 0.9 * std::numeric_limits<double>::max() / largest;
    for (bool bounded : {false, true}) {
        SCOPED_TRACE(bounded ? "bounded" : "open above");
        const spectrum_result r = run(p, {0, 1, lo, bounded ? 2.0 * lo : INFINITY}, 3);
        EXPECT_EQ(r.cause, solver_overflow);
        EXPECT_EQ(r.nconv, 0);
    }
}

TEST(SpectrumLanczos, FreeWindowFromZeroIncludesTheRigidModes)
{
    pencil p = free_beam(30);
    solve_dense(p);
    const double hi = std::sqrt(0.5 * (p.lambda[5] + p.lambda[6]));
    const std::vector<double> reference = shifted_reference(p, p.lambda[2], 8);
    const spectrum_result r = run(p, {1, 1, 0.0, hi * hi}, 20);
    ASSERT_EQ(r.cause, solver_done);
    ASSERT_EQ(r.nconv, 6);
    EXPECT_EQ(r.why.rigid, 2);
    EXPECT_EQ(r.why.count_lo, 0);
    EXPECT_EQ(r.why.count_hi, 6);
    for (int32_t j = 2; j < 6; j++)
        EXPECT_NEAR(r.lambda[j], reference[j], 1e-10 * reference[j]) << j;
    /* Starting above zero, the rigid modes are left out. */
    const double lo = std::sqrt(0.5 * (p.lambda[2] + p.lambda[3]));
    const spectrum_result s = run(p, {1, 1, lo * lo, hi * hi}, 20);
    ASSERT_EQ(s.cause, solver_done);
    ASSERT_EQ(s.nconv, 3);
    EXPECT_EQ(s.why.count_lo, 3);
    for (int32_t j = 0; j < 3; j++)
        EXPECT_NEAR(s.lambda[j], reference[j + 3], 1e-10 * reference[j + 3]) << j;
}

/* Three DOFs, the mass on the first; K (to rounding) and M both vanish on
 * x = (0, 1, −3), so K − σ·M is singular at every σ and the pivot of the
 * last row is rounding. Near σ = 1 the pivot before it is large, so that
 * rounding passes the pivot test with either sign: the count just below 1
 * can be 2, the one just above only 1. A window with such bounds is
 * refused at the weakest pivot (that of the last row), with or without
 * free, rather than returned as a window with no pairs. */
TEST(SpectrumLanczos, WindowWhoseBoundCountsContradictIsRefused)
{
    pencil p = empty_pencil(3, 3);
    const double b = 0.5;
    p.K = {1.0, b, b / 3.0, 1.0, 1.0 / 3.0, 0.0, 1.0 / 9.0, 0.0, 0.0};
    p.M[0] = 1.0;
    const km_pencil P = band_pencil(p.K.data(), p.M.data(), p.n, p.hbw, p.hbw);
    /* Which bounds near 1 rounding makes contradict depends on the last
     * bits: the first pair of trusted counts from a few tried, counted
     * where the window counts them (its ends moved outward by
     * window_margin). */
    double lo = 0.0, hi = 0.0;
    int32_t below_lo = -1, below_hi = -1;
    for (int32_t i = 1; i <= 9 && !(below_lo > below_hi); i++)
        for (int32_t j = 1; j <= 9 && !(below_lo > below_hi); j++) {
            lo = 1.0 - 1e-4 * i;
            hi = 1.0 + 1e-4 * j;
            if (pencil_count(P, lo * (1 - window_margin), sturm_tiny_pivot, &below_lo) != 1 ||
                pencil_count(P, hi * (1 + window_margin), sturm_tiny_pivot, &below_hi) != 1)
                below_lo = below_hi = -1; /* a count its pivots make untrusted */
        }
    ASSERT_GT(below_lo, below_hi) << "the fixture's counts contradict each other";
    for (int32_t free : {0, 1}) {
        SCOPED_TRACE(free);
        const spectrum_result r = run(p, {free, 1, lo, hi}, 3);
        EXPECT_EQ(r.cause, solver_refused);
        EXPECT_EQ(r.nconv, 0);
        EXPECT_EQ(r.why.run.refusal.row, 2);
        EXPECT_LT(std::fabs(r.why.run.refusal.pivot), 1e-12);
        EXPECT_TRUE(r.why.count_lo < 0 || r.why.count_hi < 0 ||
                    r.why.count_lo <= r.why.count_hi)
            << r.why.count_lo << " " << r.why.count_hi;
    }
}

/* Every allocation of a free call and of a window fails in turn: the call
 * ends with solver_no_memory and nothing, holds nothing, and the next call
 * gives the same bits. */
TEST(SpectrumLanczos, EveryMemoryFailureIsSolverNoMemory)
{
    pencil p = free_beam(12);
    solve_dense(p);
    const double lo = 0.5 * (p.lambda[3] + p.lambda[4]), hi = 0.5 * (p.lambda[8] + p.lambda[9]);
    const spectrum_request requests[] = {{1, 0, 0.0, 0.0}, {1, 1, 0.0, hi}, {0, 1, lo, hi}};
    for (const spectrum_request &req : requests) {
        const spectrum_result clean = run(p, req, 5);
        ASSERT_EQ(clean.cause, solver_done);
        int met = 0;
        for (int k = 1;; k++) {
            SCOPED_TRACE(testing::Message() << "allocation " << k);
            const int64_t live = alloc_live_count();
            alloc_fail_at(k);
            const spectrum_result got = run(p, req, 5);
            const bool hit = failure_reached(k);
            EXPECT_EQ(alloc_live_count(), live);
            if (!hit) {
                EXPECT_EQ(got.lambda, clean.lambda);
                EXPECT_EQ(got.modes, clean.modes);
                break;
            }
            met++;
            EXPECT_EQ(got.cause, solver_no_memory);
            EXPECT_EQ(got.nconv, 0);
            if (HasFailure())
                break;
        }
        EXPECT_GT(met, 4);
    }
}

} // namespace
