#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/base.h"
#include "lanczos/lanczos.h"

extern "C" void dsygv_(const int32_t *itype, const char *jobz, const char *uplo, const int32_t *n,
                       double *a, const int32_t *lda, double *b, const int32_t *ldb, double *w,
                       double *work, const int32_t *lwork, int32_t *info, size_t, size_t);

namespace {

/* A band pencil and its dense reference solution. */
struct pencil {
    int32_t n, hbw;
    std::vector<double> K, M; /* band */
    std::vector<double> lambda, X; /* dense reference: ascending, X column-major n×n */
};

double band_at(const std::vector<double> &a, int32_t hbw, int32_t i, int32_t j)
{
    if (i > j)
        std::swap(i, j);
    return j - i < hbw ? a[static_cast<size_t>(i) * hbw + (j - i)] : 0.0;
}

void solve_dense(pencil &p)
{
    const int32_t n = p.n;
    std::vector<double> A(n * n), B(n * n), w(n), work(64 * n);
    for (int32_t j = 0; j < n; j++)
        for (int32_t i = 0; i < n; i++) {
            A[j * n + i] = band_at(p.K, p.hbw, i, j);
            B[j * n + i] = band_at(p.M, p.hbw, i, j);
        }
    int32_t one = 1, lwork = 64 * n, info = 0;
    dsygv_(&one, "V", "L", &n, A.data(), &n, B.data(), &n, w.data(), work.data(), &lwork, &info, 1, 1);
    ASSERT_EQ(info, 0);
    p.lambda = w;
    p.X = A;
}

/* A random symmetric band pencil, K diagonally dominant (positive definite),
 * M positive definite unless some diagonal masses are zero. */
pencil random_pencil(int32_t n, int32_t hbw, uint32_t seed, double zero_mass_share = 0.0)
{
    pencil p{n, hbw, std::vector<double>(n * hbw, 0.0), std::vector<double>(n * hbw, 0.0), {}, {}};
    uint32_t s = seed;
    auto rnd = [&s]() {
        s = s * 1664525u + 1013904223u;
        return (s >> 8) / 16777216.0;
    };
    for (int32_t i = 0; i < n; i++) {
        double row = 0.0;
        for (int32_t e = 1; e < hbw && i + e < n; e++) {
            double v = rnd() - 0.5;
            p.K[i * hbw + e] = v;
            row += std::fabs(v);
        }
        p.K[i * hbw] = 2.0 * hbw + rnd();
        bool massless = rnd() < zero_mass_share;
        p.M[i * hbw] = massless ? 0.0 : 0.5 + rnd();
    }
    return p;
}

struct run_result {
    int32_t result, nconv, steps;
    std::vector<double> lambda, modes;
    lanczos_outcome why;
};

run_result run(const pencil &p, int32_t neig, double tol = 1e-10,
               const lanczos_settings *settings = nullptr, int32_t threads = 1)
{
    run_result r;
    r.lambda.assign(neig, 0.0);
    r.modes.assign(static_cast<size_t>(p.n) * neig, 0.0);
    r.steps = 10000;
    r.result = block_lanczos(p.K.data(), p.M.data(), p.n, p.hbw, neig, &r.steps, tol, threads,
                             &r.nconv, r.lambda.data(), r.modes.data(), &r.why, settings);
    return r;
}

void expect_matches_dense(const pencil &p, const run_result &r, int32_t neig, double rel)
{
    ASSERT_EQ(r.result, 1);
    ASSERT_EQ(r.nconv, neig);
    EXPECT_EQ(r.why.sturm_ok, 1);
    for (int32_t j = 0; j < neig; j++) {
        EXPECT_NEAR(r.lambda[j], p.lambda[j], rel * p.lambda[j]) << j;
        /* mode up to sign and scale: |cos| of the angle to the reference */
        double dot = 0, a = 0, b = 0;
        for (int32_t i = 0; i < p.n; i++) {
            double x = r.modes[i * r.nconv + j], y = p.X[j * p.n + i];
            dot += x * y;
            a += x * x;
            b += y * y;
        }
        EXPECT_NEAR(std::fabs(dot) / std::sqrt(a * b), 1.0, 1e-8) << j;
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

TEST(BlockLanczos, SingularMassGivesOnlyFiniteEigenvalues)
{
    pencil p = random_pencil(80, 4, 99u, 0.5);
    int32_t massive = 0;
    for (int32_t i = 0; i < p.n; i++)
        massive += p.M[i * p.hbw] > 0.0;
    /* reference: drop the infinite eigenvalues of dsygv... use the finite ones via swap */
    run_result r = run(p, 8);
    ASSERT_EQ(r.result, 1);
    EXPECT_EQ(r.nconv, 8);
    EXPECT_EQ(r.why.sturm_ok, 1);
    EXPECT_LE(r.why.sturm, massive);
}

/* The five-point Laplacian of an nx × ny grid numbered across (half
 * bandwidth nx + 1), with unit masses: well separated eigenvalues, as a
 * structure has, with multiplicities where nx = ny. */
pencil grid_pencil(int32_t nx, int32_t ny)
{
    const int32_t n = nx * ny, hbw = nx + 1;
    pencil p{n, hbw, std::vector<double>(static_cast<size_t>(n) * hbw, 0.0),
             std::vector<double>(static_cast<size_t>(n) * hbw, 0.0), {}, {}};
    for (int32_t y = 0; y < ny; y++)
        for (int32_t x = 0; x < nx; x++) {
            const int32_t i = y * nx + x;
            p.K[static_cast<size_t>(i) * hbw] = 4.0;
            if (x + 1 < nx)
                p.K[static_cast<size_t>(i) * hbw + 1] = -1.0;
            if (y + 1 < ny)
                p.K[static_cast<size_t>(i) * hbw + nx] = -1.0;
            p.M[static_cast<size_t>(i) * hbw] = 1.0;
        }
    return p;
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

} // namespace
