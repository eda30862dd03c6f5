/* The supernodal factor of K on CHOLMOD's analysis and the block solves
 * over it, the refusal of a K that is not positive definite, and the Sturm
 * count of K − σ·M, on K and M of triangle strips (one of 64 DOFs, one of
 * 3280) and a space frame. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "band/band.h"
#include "band/strip_mesh.h"
#include "base/base.h"
#include "elements/elements.h"
#include "sparse/sparse.h"
#include "support/scripted_poll.h"
#include "support/failure_probe.h"

using namespace torvak;

namespace {

/* The relative pivot test the solver factorises K with. */
constexpr double ratio = 1e-8;

#define SKIP_WITHOUT_CHOLMOD()                                                                 \
    if (sparse_available() == 0)                                                               \
    GTEST_SKIP() << "built without CHOLMOD"

/* Element mass of the models. */
enum model_mass { consistent_mass, lumped_mass, nodal_mass_only };

/* The arrays of a model's assembly. */
struct mesh {
    int32_t ncoor, ndof, nenode, nepar, nnode, nelem;
    std::vector<double> xy;
    std::vector<int32_t> km, eltype;
    std::vector<double> ep;
    std::vector<int32_t> codes;
    double rho;
};

/* A strip of nx × ny cells of plane-stress triangles numbered along,
 * clamped at x = 0. */
mesh triangle_strip(int32_t nx, int32_t ny)
{
    const strip_mesh s = make_strip(nx, ny, true, true);
    mesh m = {2, 2, 3, 3, s.nnode, s.nelem, s.xy, s.km, s.eltype, {}, {}, 7.85};
    for (int32_t e = 0; e < s.nelem; e++)
        m.ep.insert(m.ep.end(), {0.1, 2.0e3 * (1.0 + 0.002 * (e % 13)), 0.3});
    for (int32_t v = 0; v < s.nnode; v++)
        m.codes.push_back(s.xy[2 * v] == 0.0 ? 12 : 0);
    return m;
}

/* A space frame (120) on a grid of nx × ny × nz nodes, members along the
 * axes, clamped at z = 0: six DOFs per node. */
mesh space_frame(int32_t nx, int32_t ny, int32_t nz)
{
    mesh m = {3, 6, 2, 6, nx * ny * nz, 0, {}, {}, {}, {}, {}, 39.0};
    auto node = [&](int32_t x, int32_t y, int32_t z) { return (z * ny + y) * nx + x + 1; };
    auto add = [&](int32_t a, int32_t b) {
        m.km.insert(m.km.end(), {a, b});
        m.ep.insert(m.ep.end(), {2.1e8, 8.1e7, 3e-5, 4e-5, 1e-5, 5e-3});
        m.eltype.insert(m.eltype.end(), eltype_record, 0);
        m.nelem = m.nelem + 1;
    };
    for (int32_t z = 0; z < nz; z++)
        for (int32_t y = 0; y < ny; y++)
            for (int32_t x = 0; x < nx; x++) {
                m.xy.insert(m.xy.end(), {2.0 * x + 0.1 * z, 1.5 * y, 3.0 * z});
                if (x + 1 < nx)
                    add(node(x, y, z), node(x + 1, y, z));
                if (y + 1 < ny)
                    add(node(x, y, z), node(x, y + 1, z));
                if (z + 1 < nz)
                    add(node(x, y, z + 1), node(x, y, z));
                m.codes.push_back(z == 0 ? 123456 : 0);
            }
    return m;
}

/* K and M of a model over its free DOFs: element mass from a density
 * (consistent, or lumped and packed into its diagonal), or nodal masses on
 * the first DOF of every node alone (M diagonal and singular). Owns its
 * arrays. */
struct model_km {
    sparse_km a = {};
    explicit model_km(const mesh &m, model_mass mass = consistent_mass)
    {
        const int64_t ndofs = static_cast<int64_t>(m.ndof) * m.nnode;
        std::vector<double> mk(ndofs, 0.0), sc(ndofs, 0.0);
        for (int32_t v = 0; v < m.nnode && mass == nodal_mass_only; v++)
            mk[static_cast<size_t>(v) * m.ndof] = 0.5 + 0.01 * v;
        std::vector<int64_t> rank(ndofs);
        free_dof_ranks(m.codes.data(), m.nnode, m.ndof, rank.data());
        node_graph g = {};
        EXPECT_EQ(build_node_graph(m.km.data(), m.eltype.data(), m.nelem, m.nenode, m.nnode, &g),
                  1);
        EXPECT_EQ(sparse_pattern(g, m.ndof, rank.data(), &a), 1);
        node_graph_free(&g);
        const element_density density = {&m.rho, 0,
                                         mass == lumped_mass ? mass_lumped : mass_consistent};
        EXPECT_EQ(sparse_assemble_km(&a, rank.data(), ndofs, mk.data(), sc.data(), m.nelem,
                                     m.ncoor, m.ndof, m.nenode, m.nepar, m.xy.data(),
                                     m.km.data(), m.eltype.data(), m.ep.data(), nullptr,
                                     mass == nodal_mass_only ? nullptr : &density),
                  1);
        if (mass != consistent_mass) {
            EXPECT_EQ(sparse_pack_diagonal(&a), 1);
        }
    }
    model_km(const model_km &) = delete;
    model_km &operator=(const model_km &) = delete;
    ~model_km() { sparse_km_free(&a); }
    int64_t n() const { return a.n; }
};

/* The factor of a K, released at the end of the scope. */
struct factor_hold {
    sparse_factor *f;
    explicit factor_hold(sparse_factor *g) : f(g) {}
    factor_hold(const factor_hold &) = delete;
    factor_hold &operator=(const factor_hold &) = delete;
    ~factor_hold() { sparse_factor_free(f); }
};

std::vector<double> random_block(int64_t rows, int32_t w, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<double> x(static_cast<size_t>(rows) * w);
    for (double &v : x)
        v = value(gen);
    return x;
}

/* ‖K·x − b‖∞ / (‖K‖₁·‖x‖∞ + ‖b‖∞) of vector c of the blocks x and b
 * (stride w). */
double relative_residual(const csc_view &K, const std::vector<double> &x,
                         const std::vector<double> &b, int32_t w, int32_t c)
{
    std::vector<double> kx(K.n);
    EXPECT_EQ(sparse_vector_product(K, x.data(), kx.data(), w, c), 1);
    double r = 0.0, xs = 0.0, bs = 0.0;
    for (int64_t i = 0; i < K.n; i++) {
        r = std::fmax(r, std::fabs(kx[i] - b[i * w + c]));
        xs = std::fmax(xs, std::fabs(x[i * w + c]));
        bs = std::fmax(bs, std::fabs(b[i * w + c]));
    }
    return r / (sparse_norm1(K) * xs + bs);
}

/* Analysed and factorised, or a failure. */
sparse_factor *factor_of(const csc_view &K)
{
    sparse_factor *f = sparse_analyse(K);
    EXPECT_NE(f, nullptr);
    if (f == nullptr)
        return nullptr;
    int64_t row = -7;
    double pivot = -7.0;
    EXPECT_EQ(sparse_factorise(f, K, ratio, &row, &pivot), 1);
    return f;
}

/* Columns first … first + w − 1 of the block x (stride m) as a block of
 * their own. */
std::vector<double> columns(const std::vector<double> &x, int64_t n, int32_t m, int32_t first,
                            int32_t w)
{
    std::vector<double> out(static_cast<size_t>(n) * w);
    for (int64_t i = 0; i < n; i++)
        for (int32_t c = 0; c < w; c++)
            out[i * w + c] = x[i * m + first + c];
    return out;
}

struct strip_case {
    const char *name;
    int32_t nx, ny;
};
/* A few small supernodes, and many of them, some wide. */
const strip_case strips[] = {{"strip of 64 DOFs", 8, 3}, {"strip of 3280 DOFs", 40, 40}};

TEST(SparseFactor, SolvesLeaveARoundingResidual)
{
    SKIP_WITHOUT_CHOLMOD();
    for (const strip_case &c : strips) {
        SCOPED_TRACE(c.name);
        model_km km(triangle_strip(c.nx, c.ny));
        const csc_view K = k_view(km.a);
        const int64_t live = alloc_live_count();
        {
            factor_hold f(factor_of(K));
            ASSERT_NE(f.f, nullptr);
            const double entries = sparse_factor_entries(f.f);
            EXPECT_GE(entries, static_cast<double>(km.a.colptr[km.n()]));
            EXPECT_LE(entries, 0.5 * static_cast<double>(km.n()) * static_cast<double>(km.n()));
            for (int32_t w : {1, 3, 8}) {
                SCOPED_TRACE(testing::Message() << "w " << w);
                const std::vector<double> b = random_block(km.n(), w, 100u + w);
                std::vector<double> x(b.size(), -1.0);
                ASSERT_EQ(sparse_solve(f.f, b.data(), x.data(), w), 1);
                for (int32_t v = 0; v < w; v++)
                    EXPECT_LT(relative_residual(K, x, b, w, v), 1e-14) << "vector " << v;
            }
        }
        EXPECT_EQ(alloc_live_count(), live);
    }
}

/* Every value of the solves keeps one order of its terms whatever the
 * width: a block of eight (its own kernels), of four, of three (the generic
 * loops), two, one, and in place, column for column the same bits. */
TEST(SparseFactor, EveryBlockWidthGivesTheSameBits)
{
    SKIP_WITHOUT_CHOLMOD();
    for (const strip_case &c : strips) {
        SCOPED_TRACE(c.name);
        model_km km(triangle_strip(c.nx, c.ny));
        const int64_t n = km.n();
        factor_hold f(factor_of(k_view(km.a)));
        ASSERT_NE(f.f, nullptr);
        const int32_t wide = 8;
        const std::vector<double> b = random_block(n, wide, 7u);
        std::vector<double> x(b.size());
        ASSERT_EQ(sparse_solve(f.f, b.data(), x.data(), wide), 1);
        for (int32_t w : {1, 2, 3, 4, 5}) {
            for (int32_t first = 0; first < wide; first += w) {
                const int32_t count = std::min(w, wide - first);
                SCOPED_TRACE(testing::Message() << "w " << count << " from vector " << first);
                const std::vector<double> part = columns(b, n, wide, first, count);
                std::vector<double> got(part.size());
                ASSERT_EQ(sparse_solve(f.f, part.data(), got.data(), count), 1);
                const std::vector<double> want = columns(x, n, wide, first, count);
                EXPECT_EQ(std::memcmp(got.data(), want.data(), got.size() * sizeof(double)), 0);
            }
        }
        std::vector<double> in_place = b;
        ASSERT_EQ(sparse_solve(f.f, in_place.data(), in_place.data(), wide), 1);
        EXPECT_EQ(std::memcmp(in_place.data(), x.data(), x.size() * sizeof(double)), 0);
        /* A wider block after narrower ones takes a larger work array. */
        const std::vector<double> b12 = random_block(n, 12, 8u);
        std::vector<double> x12(b12.size());
        ASSERT_EQ(sparse_solve(f.f, b12.data(), x12.data(), 12), 1);
        for (int32_t v = 0; v < 12; v += 11)
            EXPECT_LT(relative_residual(k_view(km.a), x12, b12, 12, v), 1e-14);
    }
}

/* One unit short of interrupt_work to start, the solve asks at its first
 * column: a yes ends it with 0, a no lets it finish with the bits of the
 * unmetered solve. */
TEST(SparseFactor, MeterStopsTheSolveWhenThePollSaysYes)
{
    SKIP_WITHOUT_CHOLMOD();
    for (const strip_case &c : strips) {
        SCOPED_TRACE(c.name);
        model_km km(triangle_strip(c.nx, c.ny));
        factor_hold f(factor_of(k_view(km.a)));
        ASSERT_NE(f.f, nullptr);
        const std::vector<double> b = random_block(km.n(), 4, 3u);
        std::vector<double> plain(b.size());
        ASSERT_EQ(sparse_solve(f.f, b.data(), plain.data(), 4), 1);
        for (int32_t yes : {0, 1}) {
            SCOPED_TRACE(yes ? "yes" : "no");
            std::vector<double> x(b.size());
            scripted_poll poll(yes);
            int64_t meter = interrupt_work - 1;
            EXPECT_EQ(sparse_solve(f.f, b.data(), x.data(), 4, &meter), yes ? 0 : 1);
            EXPECT_GE(poll.asked(), 1);
            if (yes == 0) {
                EXPECT_EQ(std::memcmp(x.data(), plain.data(), x.size() * sizeof(double)), 0);
            }
        }
    }
}

/* Entries of row and column r of the upper triangle. */
template <typename F> void each_entry_of(sparse_km &a, int64_t r, F change)
{
    for (int64_t j = 0; j < a.n; j++)
        for (int64_t p = a.colptr[j]; p < a.colptr[j + 1]; p++)
            if (j == r || a.rowidx[p] == r)
                change(a.k[p], a.rowidx[p] == j);
}

/* A K with one bad DOF r: its diagonal negated (the DOF still coupled), or
 * its row and column zero. Every principal submatrix without r is positive
 * definite, so the factorisation meets nothing before r; there the pivot of
 * the negated diagonal is at most that diagonal (the earlier pivots only
 * subtract), the pivot of the zero row exactly zero. The factor refuses K
 * at r, then factorises the sound K again. */
TEST(SparseFactor, BadDofIsRefusedWithItsRowAndPivot)
{
    SKIP_WITHOUT_CHOLMOD();
    for (const strip_case &c : strips)
        for (bool zero_row : {false, true}) {
            model_km km(triangle_strip(c.nx, c.ny));
            const int64_t n = km.n();
            for (int64_t r : {int64_t(0), n / 3, n - 1}) {
                SCOPED_TRACE(testing::Message() << c.name << (zero_row ? ", zero row " : ", negated diagonal ")
                                                << r);
                const std::vector<double> sound(km.a.k, km.a.k + km.a.colptr[n]);
                double planted = 0.0;
                each_entry_of(km.a, r, [&](double &v, bool diagonal) {
                    if (zero_row)
                        v = 0.0;
                    else if (diagonal)
                        v = planted = -v;
                });
                const csc_view K = k_view(km.a);
                const int64_t live = alloc_live_count();
                factor_hold f(sparse_analyse(K));
                ASSERT_NE(f.f, nullptr);
                int64_t row = -7;
                double pivot = 7.0;
                EXPECT_EQ(sparse_factorise(f.f, K, ratio, &row, &pivot), 0);
                EXPECT_EQ(row, r);
                EXPECT_TRUE(std::isfinite(pivot)) << pivot;
                if (zero_row) {
                    EXPECT_EQ(pivot, 0.0);
                } else {
                    ASSERT_LT(planted, 0.0);
                    EXPECT_LE(pivot, planted * (1.0 - 1e-12));
                }
                std::copy(sound.begin(), sound.end(), km.a.k);
                EXPECT_EQ(sparse_factorise(f.f, K, ratio, &row, &pivot), 1);
                const std::vector<double> b = random_block(n, 2, 11u);
                std::vector<double> x(b.size());
                ASSERT_EQ(sparse_solve(f.f, b.data(), x.data(), 2), 1);
                EXPECT_LT(relative_residual(K, x, b, 2, 1), 1e-14);
                sparse_factor_free(f.f);
                f.f = nullptr;
                EXPECT_EQ(alloc_live_count(), live);
            }
        }
}

/* ---- dense reference of the eigenvalues ------------------------------- */

std::vector<double> dense_of(const csc_view &a)
{
    const int64_t n = a.n;
    std::vector<double> d(static_cast<size_t>(n * n), 0.0);
    for (int64_t j = 0; j < n; j++) {
        if (a.colptr == nullptr) {
            d[j * n + j] = a.values[j];
            continue;
        }
        for (int64_t p = a.colptr[j]; p < a.colptr[j + 1]; p++) {
            d[a.rowidx[p] * n + j] = a.values[p];
            d[j * n + a.rowidx[p]] = a.values[p];
        }
    }
    return d;
}

/* Eigenvalues of the symmetric n × n matrix a by cyclic Jacobi rotations. */
std::vector<double> jacobi_eigenvalues(std::vector<double> a, int64_t n)
{
    for (int sweep = 0; sweep < 60; sweep++) {
        double off = 0.0, all = 0.0;
        for (int64_t i = 0; i < n; i++)
            for (int64_t j = 0; j < n; j++) {
                all += a[i * n + j] * a[i * n + j];
                if (i != j)
                    off += a[i * n + j] * a[i * n + j];
            }
        if (off <= 1e-30 * all)
            break;
        for (int64_t p = 0; p < n; p++)
            for (int64_t q = p + 1; q < n; q++) {
                const double apq = a[p * n + q];
                if (apq == 0.0)
                    continue;
                const double theta = (a[q * n + q] - a[p * n + p]) / (2.0 * apq);
                const double t = (theta >= 0 ? 1.0 : -1.0) /
                                 (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double cs = 1.0 / std::sqrt(t * t + 1.0), sn = t * cs;
                for (int64_t k = 0; k < n; k++) {
                    const double g = a[k * n + p], h = a[k * n + q];
                    a[k * n + p] = cs * g - sn * h;
                    a[k * n + q] = sn * g + cs * h;
                }
                for (int64_t k = 0; k < n; k++) {
                    const double g = a[p * n + k], h = a[q * n + k];
                    a[p * n + k] = cs * g - sn * h;
                    a[q * n + k] = sn * g + cs * h;
                }
            }
    }
    std::vector<double> e(n);
    for (int64_t i = 0; i < n; i++)
        e[i] = a[i * n + i];
    std::sort(e.begin(), e.end());
    return e;
}

/* The finite eigenvalues λ of K x = λ M x, ascending, K positive definite
 * and M semi-definite: with K = L·Lᵀ the eigenvalues μ = 1/λ of
 * L⁻¹·M·L⁻ᵀ, μ = 0 (λ infinite) left out. */
std::vector<double> finite_eigenvalues(const csc_view &Kv, const csc_view &Mv)
{
    const int64_t n = Kv.n;
    std::vector<double> L = dense_of(Kv), M = dense_of(Mv);
    for (int64_t j = 0; j < n; j++) {
        double d = L[j * n + j];
        for (int64_t k = 0; k < j; k++)
            d -= L[j * n + k] * L[j * n + k];
        EXPECT_GT(d, 0.0);
        L[j * n + j] = std::sqrt(d);
        for (int64_t i = j + 1; i < n; i++) {
            double s = L[i * n + j];
            for (int64_t k = 0; k < j; k++)
                s -= L[i * n + k] * L[j * n + k];
            L[i * n + j] = s / L[j * n + j];
        }
    }
    /* W = L⁻¹·M column by column, then C = L⁻¹·Wᵀ (= L⁻¹·M·L⁻ᵀ). */
    auto forward = [&](std::vector<double> &B) {
        for (int64_t c = 0; c < n; c++)
            for (int64_t i = 0; i < n; i++) {
                double s = B[i * n + c];
                for (int64_t k = 0; k < i; k++)
                    s -= L[i * n + k] * B[k * n + c];
                B[i * n + c] = s / L[i * n + i];
            }
    };
    forward(M);
    std::vector<double> C(M.size());
    for (int64_t i = 0; i < n; i++)
        for (int64_t j = 0; j < n; j++)
            C[i * n + j] = M[j * n + i];
    forward(C);
    const std::vector<double> mu = jacobi_eigenvalues(C, n);
    std::vector<double> lambda;
    for (double m : mu)
        if (m > 1e-12 * mu.back())
            lambda.push_back(1.0 / m);
    std::sort(lambda.begin(), lambda.end());
    return lambda;
}

/* The count below σ equals the dense reference's, for shifts below all
 * eigenvalues, halfway between neighbours across the spectrum and above the
 * largest finite one; M consistent, lumped (by its diagonal) and singular,
 * on a strip of two DOFs a node and a space frame of six (288 DOFs). */
TEST(SparseInertia, CountsEqualTheDenseEigenvaluesBelowTheShift)
{
    SKIP_WITHOUT_CHOLMOD();
    const mesh strip = triangle_strip(8, 3), frame = space_frame(4, 4, 4);
    const struct {
        const char *name;
        const mesh &m;
        model_mass mass;
    } cases[] = {{"strip, consistent M", strip, consistent_mass},
                 {"strip, lumped M by its diagonal", strip, lumped_mass},
                 {"strip, nodal masses on the x DOFs only", strip, nodal_mass_only},
                 {"space frame, consistent M", frame, consistent_mass},
                 {"space frame, nodal masses on the x DOFs only", frame, nodal_mass_only}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        model_km km(c.m, c.mass);
        const csc_view K = k_view(km.a), M = m_view(km.a);
        EXPECT_EQ(M.colptr == nullptr, c.mass != consistent_mass);
        const std::vector<double> lambda = finite_eigenvalues(K, M);
        const int64_t finite = static_cast<int64_t>(lambda.size());
        ASSERT_EQ(finite, c.mass == nodal_mass_only ? km.n() / c.m.ndof : km.n());
        std::vector<std::pair<double, int64_t>> shifts = {
            {-1.0, 0}, {0.5 * lambda[0], 0}, {2.0 * lambda.back(), finite}};
        for (int64_t k : {int64_t(1), int64_t(2), int64_t(7), finite / 2, finite - 1}) {
            ASSERT_LT(lambda[k - 1] * (1 + 1e-6), lambda[k]) << "no gap at " << k;
            shifts.push_back({0.5 * (lambda[k - 1] + lambda[k]), k});
        }
        factor_hold f(factor_of(K));
        ASSERT_NE(f.f, nullptr);
        for (const auto &s : shifts) {
            SCOPED_TRACE(testing::Message() << "sigma " << s.first);
            int64_t negatives = -1;
            const int64_t live = alloc_live_count();
            EXPECT_EQ(sparse_inertia(f.f, K, M, s.first, 1e-13, &negatives), 1);
            EXPECT_EQ(negatives, s.second);
            EXPECT_EQ(alloc_live_count(), live);
        }
        /* The count leaves the factor of K as it was. */
        const std::vector<double> b = random_block(km.n(), 1, 5u);
        std::vector<double> x(b.size());
        ASSERT_EQ(sparse_solve(f.f, b.data(), x.data(), 1), 1);
        EXPECT_LT(relative_residual(K, x, b, 1, 0), 1e-14);
    }
}

/* σ on an eigenvalue of a diagonal pencil: K − σ·M has an exact zero pivot,
 * and the count cannot be trusted (0, the count left alone); a hair off it,
 * the count holds. */
TEST(SparseInertia, PivotOnAnEigenvalueMakesTheCountUntrustworthy)
{
    SKIP_WITHOUT_CHOLMOD();
    const int64_t n = 6;
    std::vector<int64_t> colptr(n + 1), rowidx(n);
    std::vector<double> k = {4.0, 9.0, 1.0, 16.0, 25.0, 2.0}, m(n, 1.0);
    for (int64_t j = 0; j < n; j++) {
        colptr[j + 1] = j + 1;
        rowidx[j] = j;
    }
    const csc_view K = {n, colptr.data(), rowidx.data(), k.data()};
    const csc_view M = {n, nullptr, nullptr, m.data()};
    factor_hold f(factor_of(K));
    ASSERT_NE(f.f, nullptr);
    int64_t negatives = -1;
    EXPECT_EQ(sparse_inertia(f.f, K, M, 9.0, 1e-13, &negatives), 0);
    EXPECT_EQ(negatives, -1);
    EXPECT_EQ(sparse_inertia(f.f, K, M, 9.0 * (1 + 1e-9), 1e-13, &negatives), 1);
    EXPECT_EQ(negatives, 4);
}

/* Each allocation of the analysis (CHOLMOD's included), the factorisation,
 * the solve and the count failing in turn: the call ends as out of memory,
 * the factor good for the next call, and once it is released nothing is
 * held; once no allocation fails the call succeeds. CHOLMOD's analysis may
 * get over a failure by itself (it moves on to another ordering): its
 * factor must then serve as any other. */
TEST(SparseFactor, EveryMemoryFailureEndsCleanly)
{
    SKIP_WITHOUT_CHOLMOD();
    for (const strip_case &c : strips) {
        SCOPED_TRACE(c.name);
        model_km km(triangle_strip(c.nx, c.ny));
        const csc_view K = k_view(km.a), M = m_view(km.a);
        const std::vector<double> b = random_block(km.n(), 3, 21u);
        std::vector<double> x(b.size());
        int64_t row = 0, negatives = 0;
        double pivot = 0.0;
        const double sigma = 1.0;
        const int64_t base = alloc_live_count();
        int64_t reference = -1;
        {
            factor_hold f(factor_of(K));
            ASSERT_NE(f.f, nullptr);
            ASSERT_EQ(sparse_inertia(f.f, K, M, sigma, 1e-13, &reference), 1);
        }
        /* The factor f after a failure: it factorises K and solves. */
        auto expect_serves = [&](sparse_factor *f) {
            ASSERT_EQ(sparse_factorise(f, K, ratio, &row, &pivot), 1);
            ASSERT_EQ(sparse_solve(f, b.data(), x.data(), 3), 1);
            EXPECT_LT(relative_residual(K, x, b, 3, 2), 1e-14);
        };
        int refused[4] = {0, 0, 0, 0};

        for (int k = 1;; k++) {
            SCOPED_TRACE(testing::Message() << "analysis, allocation " << k);
            bool hit = false;
            {
                alloc_fail_at(k);
                factor_hold f(sparse_analyse(K));
                hit = failure_reached(k);
                alloc_fail_at(0);
                if (f.f != nullptr)
                    expect_serves(f.f);
                refused[0] += hit && f.f == nullptr;
                if (!hit) {
                    EXPECT_NE(f.f, nullptr);
                }
            }
            EXPECT_EQ(alloc_live_count(), base);
            if (!hit)
                break;
        }
        for (int k = 1;; k++) {
            SCOPED_TRACE(testing::Message() << "factorisation, allocation " << k);
            bool hit = false;
            {
                factor_hold f(sparse_analyse(K));
                ASSERT_NE(f.f, nullptr);
                const int64_t live = alloc_live_count();
                alloc_fail_at(k);
                const int32_t got = sparse_factorise(f.f, K, ratio, &row, &pivot);
                hit = failure_reached(k);
                alloc_fail_at(0);
                EXPECT_EQ(got, hit ? -1 : 1);
                refused[1] += hit && got == -1;
                if (hit) {
                    EXPECT_LE(alloc_live_count(), live);
                    expect_serves(f.f);
                }
            }
            EXPECT_EQ(alloc_live_count(), base);
            if (!hit)
                break;
        }
        {
            SCOPED_TRACE("solve");
            factor_hold f(factor_of(K));
            ASSERT_NE(f.f, nullptr);
            const int64_t live = alloc_live_count();
            alloc_fail_at(1);
            EXPECT_EQ(sparse_solve(f.f, b.data(), x.data(), 3), 0);
            refused[2] += failure_reached(1);
            alloc_fail_at(0);
            EXPECT_EQ(alloc_live_count(), live);
            ASSERT_EQ(sparse_solve(f.f, b.data(), x.data(), 3), 1);
            EXPECT_LT(relative_residual(K, x, b, 3, 0), 1e-14);
        }
        for (int k = 1;; k++) {
            SCOPED_TRACE(testing::Message() << "count, allocation " << k);
            factor_hold f(factor_of(K));
            ASSERT_NE(f.f, nullptr);
            const int64_t live = alloc_live_count();
            negatives = -5;
            alloc_fail_at(k);
            const int32_t got = sparse_inertia(f.f, K, M, sigma, 1e-13, &negatives);
            const bool hit = failure_reached(k);
            alloc_fail_at(0);
            EXPECT_EQ(alloc_live_count(), live);
            if (!hit) {
                EXPECT_EQ(got, 1);
                EXPECT_EQ(negatives, reference);
                break;
            }
            refused[3]++;
            EXPECT_EQ(got, -1);
            EXPECT_EQ(negatives, -5);
        }
        EXPECT_EQ(alloc_live_count(), base);
        for (int phase = 0; phase < 4; phase++)
            EXPECT_GE(refused[phase], 1) << "phase " << phase << " never ran out of memory";
    }
}

} // namespace

/* A DOF that nothing couples (a loose node on a soft spring) has no entry
 * off its diagonal, so the fill-reducing order may take it first, before
 * any pivot to compare it with: its tiny pivot is refused all the same,
 * wherever it stands, and a pivot in the same range as the others is not. */
TEST(SparseFactor, LooseDofOnATinyDiagonalIsRefused)
{
    SKIP_WITHOUT_CHOLMOD();
    const int64_t n = 60;
    for (int64_t loose : {int64_t(0), n / 2, n - 1})
        for (double diagonal : {1e-12, 1e-3}) {
            SCOPED_TRACE(testing::Message() << "loose DOF " << loose << ", diagonal " << diagonal);
            /* A chain 2, −1 over the other DOFs, upper triangle by columns. */
            std::vector<int64_t> colptr(1, 0), rowidx;
            std::vector<double> values;
            int64_t previous = -1;
            for (int64_t j = 0; j < n; j++) {
                if (j != loose && previous >= 0) {
                    rowidx.push_back(previous);
                    values.push_back(-1.0);
                }
                rowidx.push_back(j);
                values.push_back(j == loose ? diagonal : 2.0);
                colptr.push_back(static_cast<int64_t>(rowidx.size()));
                if (j != loose)
                    previous = j;
            }
            const csc_view K = {n, colptr.data(), rowidx.data(), values.data()};
            factor_hold f(sparse_analyse(K));
            ASSERT_NE(f.f, nullptr);
            int64_t row = -7;
            double pivot = 7.0;
            const int32_t got = sparse_factorise(f.f, K, ratio, &row, &pivot);
            if (diagonal < 1e-8) {
                EXPECT_EQ(got, 0);
                EXPECT_EQ(row, loose);
                EXPECT_EQ(pivot, diagonal);
            } else {
                EXPECT_EQ(got, 1);
            }
        }
}

/* A K of one row has no other pivot to hold its own against: any positive
 * value is accepted, as the band accepts it. */
TEST(SparseFactor, OneRowIsAcceptedWhateverItsScale)
{
    SKIP_WITHOUT_CHOLMOD();
    for (double value : {1e-12, 0.33766, 1e12}) {
        SCOPED_TRACE(value);
        std::vector<int64_t> colptr = {0, 1}, rowidx = {0};
        std::vector<double> values = {value};
        const csc_view K = {1, colptr.data(), rowidx.data(), values.data()};
        factor_hold f(sparse_analyse(K));
        ASSERT_NE(f.f, nullptr);
        int64_t row = -7;
        double pivot = 7.0;
        EXPECT_EQ(sparse_factorise(f.f, K, ratio, &row, &pivot), 1);
        std::vector<double> b = {2.0 * value}, x = {0.0};
        ASSERT_EQ(sparse_solve(f.f, b.data(), x.data(), 1), 1);
        EXPECT_DOUBLE_EQ(x[0], 2.0);
    }
}
