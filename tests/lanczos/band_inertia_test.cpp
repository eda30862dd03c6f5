#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/base.h"
#include "lanczos/lanczos.h"
#include "lanczos/pencils.h"
#include "support/scripted_poll.h"

using namespace torvak;

namespace {

/* The count of K − σ·M, or −1 when band_inertia refuses it. */
int32_t inertia(const pencil &p, double sigma)
{
    std::vector<double> work(p.K.size(), 0.0);
    int32_t negatives = -7;
    if (!band_inertia(p.K.data(), p.M.data(), p.n, p.hbw, p.hbw, sigma, work.data(), &negatives))
        return -1;
    return negatives;
}

/* Shifts below all, above all, and halfway between distinct neighbours at
 * the low end, in the middle and at the top of the spectrum (a shift on an
 * eigenvalue leaves a vanishing pivot). */
std::vector<double> shifts(const std::vector<double> &l)
{
    const size_t n = l.size();
    std::vector<double> s = {-1.0, 0.0, 0.5 * l[0], 2.0 * l[n - 1]};
    for (size_t i : {size_t(0), size_t(1), size_t(2), n / 2, n - 2}) {
        size_t next = i + 1;
        while (next < n && l[next] < l[i] * (1.0 + 1e-9))
            next++;
        if (next < n)
            s.push_back(0.5 * (l[i] + l[next]));
    }
    return s;
}

/* Eigenvalues below σ of the dense reference: M positive definite (every
 * eigenvalue finite), and M without mass at some DOFs, where only the
 * finite eigenvalues may count, at most the DOFs with mass even for a σ
 * above them all. */
TEST(BandInertia, CountsTheEigenvaluesBelowTheShift)
{
    struct pencil_case {
        const char *name;
        pencil p;
        bool singular;
    };
    pencil_case cases[] = {
        {"random, hbw 1", random_pencil(9, 1, 3u), false},
        {"random, hbw 5", random_pencil(60, 5, 11u), false},
        {"random, full band", random_pencil(12, 12, 5u), false},
        {"grid with double eigenvalues", grid_pencil(6, 6), false},
        {"half the DOFs massless", random_pencil(50, 4, 21u, 0.5), true},
    };
    for (pencil_case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.singular)
            solve_dense_finite(c.p);
        else
            solve_dense(c.p);
        int32_t massive = 0;
        for (int32_t i = 0; i < c.p.n; i++)
            massive += c.p.M[static_cast<size_t>(i) * c.p.hbw] > 0.0;
        ASSERT_EQ(static_cast<int32_t>(c.p.lambda.size()), massive);
        if (c.singular) {
            ASSERT_LT(massive, c.p.n);
        }
        for (double sigma : shifts(c.p.lambda)) {
            SCOPED_TRACE(sigma);
            EXPECT_EQ(inertia(c.p, sigma), count_below(c.p.lambda, sigma));
        }
    }
}

/* K = diag(2, 6, 12, 20), M = diag(1, 2, 3, 4): λ = 2, 3, 4, 5. A σ equal
 * to one of them makes that pivot exactly zero; the count is refused.
 * Between them it holds, the band around the diagonal notwithstanding. */
TEST(BandInertia, ZeroPivotOfADiagonalPencilIsRefused)
{
    for (int32_t hbw : {1, 3}) {
        SCOPED_TRACE(hbw);
        pencil p = empty_pencil(4, hbw);
        for (int32_t i = 0; i < 4; i++) {
            p.K[static_cast<size_t>(i) * hbw] = (i + 1) * (i + 2);
            p.M[static_cast<size_t>(i) * hbw] = i + 1;
        }
        for (double sigma : {2.0, 3.0, 4.0, 5.0})
            EXPECT_EQ(inertia(p, sigma), -1) << sigma;
        const double between[][2] = {{1.0, 0}, {2.5, 1}, {3.5, 2}, {4.5, 3}, {6.0, 4}};
        for (const auto &b : between)
            EXPECT_EQ(inertia(p, b[0]), static_cast<int32_t>(b[1])) << b[0];
    }
}

/* The count asks the poll once per row and stops at the first yes. */
TEST(BandInertia, InterruptStopsTheCount)
{
    pencil p = random_pencil(40, 3, 8u);
    for (int32_t k : {1, 17, 40}) {
        scripted_poll poll(k);
        EXPECT_EQ(inertia(p, 1.0), -1) << k;
        EXPECT_EQ(poll.asked(), k);
    }
    scripted_poll never(0);
    EXPECT_EQ(inertia(p, 0.0), 0);
    EXPECT_EQ(never.asked(), 40);
}

} // namespace
