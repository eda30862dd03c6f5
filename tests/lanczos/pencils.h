/* Test helper: band pencils K x = λ M x for the Lanczos layer and their
 * dense reference solutions by LAPACK's dsygv. */
#ifndef TORVAK_TEST_LANCZOS_PENCILS_H
#define TORVAK_TEST_LANCZOS_PENCILS_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

extern "C" void dsygv_(const int32_t *itype, const char *jobz, const char *uplo, const int32_t *n,
                       double *a, const int32_t *lda, double *b, const int32_t *ldb, double *w,
                       double *work, const int32_t *lwork, int32_t *info, size_t, size_t);

/* A band pencil and its dense reference solution. */
struct pencil {
    int32_t n, hbw;
    std::vector<double> K, M;      /* band */
    std::vector<double> lambda, X; /* dense reference: ascending, X column-major n × n */
};

inline pencil empty_pencil(int32_t n, int32_t hbw)
{
    return pencil{n, hbw, std::vector<double>(static_cast<size_t>(n) * hbw, 0.0),
                  std::vector<double>(static_cast<size_t>(n) * hbw, 0.0), {}, {}};
}

inline double band_at(const std::vector<double> &a, int32_t hbw, int32_t i, int32_t j)
{
    if (i > j)
        std::swap(i, j);
    return j - i < hbw ? a[static_cast<size_t>(i) * hbw + (j - i)] : 0.0;
}

/* The dense form of a band matrix, column-major. */
inline std::vector<double> dense(const std::vector<double> &a, int32_t n, int32_t hbw)
{
    std::vector<double> d(static_cast<size_t>(n) * n);
    for (int32_t j = 0; j < n; j++)
        for (int32_t i = 0; i < n; i++)
            d[static_cast<size_t>(j) * n + i] = band_at(a, hbw, i, j);
    return d;
}

/* A·x = μ·B·x for dense symmetric A and B positive definite: μ ascending,
 * the vectors column-major in A. */
inline void dense_sygv(int32_t n, std::vector<double> &A, std::vector<double> &B,
                       std::vector<double> &mu)
{
    mu.assign(n, 0.0);
    std::vector<double> work(64 * static_cast<size_t>(n));
    int32_t one = 1, lwork = 64 * n, info = 0;
    dsygv_(&one, "V", "L", &n, A.data(), &n, B.data(), &n, mu.data(), work.data(), &lwork, &info,
           1, 1);
    ASSERT_EQ(info, 0);
}

/* Every eigenpair of a pencil with M positive definite. */
inline void solve_dense(pencil &p)
{
    std::vector<double> A = dense(p.K, p.n, p.hbw), B = dense(p.M, p.n, p.hbw);
    dense_sygv(p.n, A, B, p.lambda);
    p.X = A;
}

/* The finite eigenpairs of a pencil with M positive semidefinite: M x = μ K x
 * has μ = 1/λ, and μ = 0 for the infinite λ of M's null space. */
inline void solve_dense_finite(pencil &p)
{
    const int32_t n = p.n;
    std::vector<double> A = dense(p.M, n, p.hbw), B = dense(p.K, n, p.hbw), mu;
    dense_sygv(n, A, B, mu);
    p.lambda.clear();
    p.X.clear();
    for (int32_t j = n - 1; j >= 0 && mu[j] > 1e-12 * mu[n - 1]; j--) {
        p.lambda.push_back(1.0 / mu[j]);
        p.X.insert(p.X.end(), A.begin() + static_cast<ptrdiff_t>(j) * n,
                   A.begin() + static_cast<ptrdiff_t>(j + 1) * n);
    }
}

/* Adds the symmetric 4 × 4 matrix e (row-major) of the beam element between
 * the nodes j and j + 1 into the band a, DOFs w, θ per node (row 2·node +
 * DOF, less the first `held` rows, which are left out). */
inline void add_beam_element(std::vector<double> &a, int32_t hbw, int32_t j, int32_t held,
                             const double (&e)[4][4])
{
    for (int32_t r = 0; r < 4; r++)
        for (int32_t c = r; c < 4; c++) {
            const int32_t i = 2 * j + r - held, k = 2 * j + c - held;
            if (i >= 0 && k >= 0)
                a[static_cast<size_t>(i) * hbw + (k - i)] += e[r][c];
        }
}

/* The bending stiffness of a beam element of length h. */
inline void beam_stiffness(double EI, double h, double (&e)[4][4])
{
    const double a = EI / (h * h * h), b = a * h, d = b * h;
    const double k[4][4] = {{12 * a, 6 * b, -12 * a, 6 * b},
                            {6 * b, 4 * d, -6 * b, 2 * d},
                            {-12 * a, -6 * b, 12 * a, -6 * b},
                            {6 * b, 2 * d, -6 * b, 4 * d}};
    std::copy(&k[0][0], &k[0][0] + 16, &e[0][0]);
}

/* A free beam of ne equal elements on [0, L] with its consistent mass (EI,
 * mass per length mu), DOFs w, θ per node, on springs of stiffness `spring`
 * across w at both ends: a nearly singular K, whose two rigid-body modes on
 * the soft springs lie many decades below the bending modes. */
inline pencil soft_spring_beam(int32_t ne, double EI, double mu, double L, double spring)
{
    pencil p = empty_pencil(2 * (ne + 1), 4);
    const double h = L / ne, r = mu * h / 420.0, u = r * h;
    const double m[4][4] = {{156 * r, 22 * u, 54 * r, -13 * u},
                            {22 * u, 4 * u * h, 13 * u, -3 * u * h},
                            {54 * r, 13 * u, 156 * r, -22 * u},
                            {-13 * u, -3 * u * h, -22 * u, 4 * u * h}};
    double k[4][4];
    beam_stiffness(EI, h, k);
    for (int32_t j = 0; j < ne; j++) {
        add_beam_element(p.K, p.hbw, j, 0, k);
        add_beam_element(p.M, p.hbw, j, 0, m);
    }
    p.K[0] += spring;
    p.K[static_cast<size_t>(2 * ne) * p.hbw] += spring;
    return p;
}

/* A cantilever of ne beam elements without element mass, clamped at its
 * first node, with random bending stiffness per element and random lumped
 * masses on the deflections only (M singular: the rotations have none). */
inline pencil lumped_cantilever(int32_t ne, uint32_t seed)
{
    pencil p = empty_pencil(2 * ne, 4);
    uint32_t s = seed;
    auto rnd = [&s]() {
        s = s * 1664525u + 1013904223u;
        return (s >> 8) / 16777216.0;
    };
    for (int32_t j = 0; j < ne; j++) {
        double k[4][4];
        beam_stiffness(100.0 + 900.0 * rnd(), 0.1 + 0.4 * rnd(), k);
        add_beam_element(p.K, p.hbw, j, 2, k);
        p.M[static_cast<size_t>(2 * j) * p.hbw] = 0.2 + 5.0 * rnd();
    }
    return p;
}

/* Reference eigenvalues below sigma. */
inline int32_t count_below(const std::vector<double> &lambda, double sigma)
{
    return static_cast<int32_t>(
        std::count_if(lambda.begin(), lambda.end(), [sigma](double l) { return l < sigma; }));
}

/* A random symmetric band pencil, K diagonally dominant (positive definite),
 * M diagonal and positive, apart from the share of DOFs left without mass. */
inline pencil random_pencil(int32_t n, int32_t hbw, uint32_t seed, double zero_mass_share = 0.0)
{
    pencil p = empty_pencil(n, hbw);
    uint32_t s = seed;
    auto rnd = [&s]() {
        s = s * 1664525u + 1013904223u;
        return (s >> 8) / 16777216.0;
    };
    for (int32_t i = 0; i < n; i++) {
        for (int32_t e = 1; e < hbw && i + e < n; e++)
            p.K[static_cast<size_t>(i) * hbw + e] = rnd() - 0.5;
        p.K[static_cast<size_t>(i) * hbw] = 2.0 * hbw + rnd();
        bool massless = rnd() < zero_mass_share;
        p.M[static_cast<size_t>(i) * hbw] = massless ? 0.0 : 0.5 + rnd();
    }
    return p;
}

/* The five-point Laplacian of an nx × ny grid numbered across (half
 * bandwidth nx + 1), with unit masses: well separated eigenvalues, as a
 * structure has, with multiplicities where nx = ny. Point (x, y) is row
 * y·nx + x. */
inline pencil grid_pencil(int32_t nx, int32_t ny)
{
    pencil p = empty_pencil(nx * ny, nx + 1);
    const int32_t hbw = p.hbw;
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

/* The grid's eigenpairs in closed form, ascending: mode (i, j) is
 * sin(iπ(x + 1)/(nx + 1))·sin(jπ(y + 1)/(ny + 1)) with the eigenvalue
 * 4 − 2·cos(iπ/(nx + 1)) − 2·cos(jπ/(ny + 1)), i = 1 … nx, j = 1 … ny. */
struct grid_mode {
    double lambda;
    int32_t i, j;
    bool operator<(const grid_mode &o) const { return lambda < o.lambda; }
};

inline std::vector<grid_mode> grid_modes(int32_t nx, int32_t ny)
{
    const double pi = std::acos(-1.0);
    std::vector<grid_mode> m;
    for (int32_t i = 1; i <= nx; i++)
        for (int32_t j = 1; j <= ny; j++)
            m.push_back({4.0 - 2.0 * std::cos(i * pi / (nx + 1)) - 2.0 * std::cos(j * pi / (ny + 1)),
                         i, j});
    std::stable_sort(m.begin(), m.end());
    return m;
}

inline std::vector<double> grid_eigenvalues(int32_t nx, int32_t ny)
{
    std::vector<double> l;
    for (const grid_mode &m : grid_modes(nx, ny))
        l.push_back(m.lambda);
    return l;
}

#endif
