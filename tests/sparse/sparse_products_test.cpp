/* Products of a symmetric matrix held by the compressed columns of its upper
 * triangle with blocks of vectors, and its 1-norm, against the dense matrix;
 * the block product gives each vector the bits of the vector product. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "band/band.h"
#include "band/strip_mesh.h"
#include "base/base.h"
#include "sparse/sparse.h"
#include "support/scripted_poll.h"

using namespace torvak;

namespace {

/* A matrix in compressed columns of its upper triangle with its own arrays
 * (colptr empty: diagonal). */
struct upper_matrix {
    std::string name;
    int64_t n = 0;
    std::vector<int64_t> colptr, rowidx;
    std::vector<double> values;
    csc_view view() const
    {
        return {n, colptr.empty() ? nullptr : colptr.data(),
                rowidx.empty() ? nullptr : rowidx.data(), values.data()};
    }
};

/* Random values on a given pattern: every tenth one zero, the diagonal
 * dominant. */
void fill_random(upper_matrix &a, std::mt19937 &gen)
{
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    a.values.assign(a.rowidx.size(), 0.0);
    for (int64_t j = 0; j < a.n; j++)
        for (int64_t p = a.colptr[j]; p < a.colptr[j + 1]; p++)
            a.values[p] = a.rowidx[p] == j ? 8.0 + value(gen) : p % 10 == 3 ? 0.0 : value(gen);
}

/* The pattern of a strip of triangles with two DOFs per node, its DOFs at
 * x = 0 supported (the pattern sparse_pattern builds for K and M). */
upper_matrix mesh_matrix(std::mt19937 &gen)
{
    const strip_mesh s = make_strip(12, 3, true, false);
    node_graph g = {};
    EXPECT_EQ(build_node_graph(s.km.data(), s.eltype.data(), s.nelem, s.nenode, s.nnode, &g), 1);
    std::vector<int32_t> codes(s.nnode, 0);
    for (int32_t v = 0; v < s.nnode; v++)
        codes[v] = s.xy[2 * v] == 0.0 ? 12 : 0;
    std::vector<int64_t> rank(2 * static_cast<size_t>(s.nnode));
    free_dof_ranks(codes.data(), s.nnode, 2, rank.data());
    sparse_km km = {};
    EXPECT_EQ(sparse_pattern(g, 2, rank.data(), &km), 1);
    node_graph_free(&g);
    upper_matrix a;
    a.name = "pattern of a triangle strip";
    a.n = km.n;
    a.colptr.assign(km.colptr, km.colptr + km.n + 1);
    a.rowidx.assign(km.rowidx, km.rowidx + km.colptr[km.n]);
    sparse_km_free(&km);
    fill_random(a, gen);
    return a;
}

/* An irregular pattern: columns of the diagonal alone, columns full to the
 * top, the rest drawn at random. */
upper_matrix irregular_matrix(int64_t n, std::mt19937 &gen)
{
    upper_matrix a;
    a.name = "irregular pattern of order " + std::to_string(n);
    a.n = n;
    a.colptr.push_back(0);
    for (int64_t j = 0; j < n; j++) {
        for (int64_t i = 0; i < j; i++)
            if (j % 7 == 5 || (j % 5 != 0 && gen() % 3 == 0))
                a.rowidx.push_back(i);
        a.rowidx.push_back(j);
        a.colptr.push_back(static_cast<int64_t>(a.rowidx.size()));
    }
    fill_random(a, gen);
    return a;
}

upper_matrix diagonal_matrix(int64_t n, std::mt19937 &gen)
{
    std::uniform_real_distribution<double> value(-3.0, 3.0);
    upper_matrix a;
    a.name = "diagonal form of order " + std::to_string(n);
    a.n = n;
    for (int64_t j = 0; j < n; j++)
        a.values.push_back(j % 6 == 2 ? 0.0 : value(gen));
    a.values[n / 2] = -5.0; /* the largest magnitude, negative */
    return a;
}

std::vector<upper_matrix> all_matrices()
{
    std::mt19937 gen(2718);
    return {mesh_matrix(gen), irregular_matrix(53, gen), irregular_matrix(1, gen),
            diagonal_matrix(41, gen)};
}

/* The whole symmetric matrix, n × n row-major. */
std::vector<double> dense_of(const upper_matrix &a)
{
    const size_t n = static_cast<size_t>(a.n);
    std::vector<double> d(n * n, 0.0);
    for (size_t j = 0; j < n; j++) {
        if (a.colptr.empty()) {
            d[j * n + j] = a.values[j];
            continue;
        }
        for (int64_t p = a.colptr[j]; p < a.colptr[j + 1]; p++) {
            const size_t i = static_cast<size_t>(a.rowidx[p]);
            d[i * n + j] = a.values[p];
            d[j * n + i] = a.values[p];
        }
    }
    return d;
}

std::vector<double> random_block(int64_t rows, int32_t w, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> value(-2.0, 2.0);
    std::vector<double> x(static_cast<size_t>(rows) * w);
    for (double &v : x)
        v = value(gen);
    return x;
}

/* y (n rows, stride w, vector c) against the dense product with vector j
 * of x (stride m): each value to rounding of its row's magnitudes. */
void expect_dense_product(const std::vector<double> &d, int64_t n, const double *x, int32_t m,
                          int32_t j, const double *y, int32_t w, int32_t c)
{
    int64_t wrong = 0;
    for (int64_t i = 0; i < n; i++) {
        long double sum = 0.0L, size = 0.0L;
        for (int64_t k = 0; k < n; k++) {
            const long double t = static_cast<long double>(d[i * n + k]) * x[k * m + j];
            sum += t;
            size += std::fabs(t);
        }
        const double got = y[i * w + c];
        if (!(std::fabs(got - static_cast<double>(sum)) <= 1e-13 * static_cast<double>(size)))
            if (wrong++ < 3)
                ADD_FAILURE() << "row " << i << ": " << got << " vs " << static_cast<double>(sum);
    }
    EXPECT_EQ(wrong, 0);
}

TEST(SparseProducts, BlockAndVectorProductsEqualTheDenseProduct)
{
    for (const upper_matrix &a : all_matrices()) {
        SCOPED_TRACE(a.name);
        const std::vector<double> d = dense_of(a);
        for (int32_t w : {1, 2, 3, 8}) {
            SCOPED_TRACE(testing::Message() << "w " << w);
            const std::vector<double> x = random_block(a.n, w, 5u + w);
            /* NaN where the product must write: a value left over shows. */
            std::vector<double> y(x.size(), std::numeric_limits<double>::quiet_NaN());
            ASSERT_EQ(sparse_block_product(a.view(), x.data(), y.data(), w), 1);
            for (int32_t c = 0; c < w; c++)
                expect_dense_product(d, a.n, x.data(), w, c, y.data(), w, c);

            /* Vector j of a block of stride w + 2. */
            const int32_t m = w + 2, j = w;
            const std::vector<double> wide = random_block(a.n, m, 9u + w);
            std::vector<double> yj(a.n, std::numeric_limits<double>::quiet_NaN());
            ASSERT_EQ(sparse_vector_product(a.view(), wide.data(), yj.data(), m, j), 1);
            expect_dense_product(d, a.n, wide.data(), m, j, yj.data(), 1, 0);
        }
    }
}

/* Each vector's values are a fixed sum of its terms, whatever the width of
 * the block and whichever vector it is: the bits of the vector product. */
TEST(SparseProducts, BlockProductGivesEachVectorTheBitsOfTheVectorProduct)
{
    for (const upper_matrix &a : all_matrices()) {
        SCOPED_TRACE(a.name);
        for (int32_t w : {1, 2, 3, 4, 5, 8}) {
            SCOPED_TRACE(testing::Message() << "w " << w);
            const std::vector<double> x = random_block(a.n, w, 31u * w);
            std::vector<double> y(x.size());
            ASSERT_EQ(sparse_block_product(a.view(), x.data(), y.data(), w), 1);
            std::vector<double> yv(a.n), column(a.n);
            for (int32_t c = 0; c < w; c++) {
                ASSERT_EQ(sparse_vector_product(a.view(), x.data(), yv.data(), w, c), 1);
                for (int64_t i = 0; i < a.n; i++)
                    column[i] = y[i * w + c];
                EXPECT_EQ(std::memcmp(column.data(), yv.data(), a.n * sizeof(double)), 0)
                    << "vector " << c;
            }
        }
    }
}

TEST(SparseProducts, Norm1IsTheLargestColumnSumOfMagnitudes)
{
    for (const upper_matrix &a : all_matrices()) {
        SCOPED_TRACE(a.name);
        const std::vector<double> d = dense_of(a);
        double want = 0.0;
        for (int64_t j = 0; j < a.n; j++) {
            double sum = 0.0;
            for (int64_t i = 0; i < a.n; i++)
                sum += std::fabs(d[i * a.n + j]);
            want = std::fmax(want, sum);
        }
        const int64_t live = alloc_live_count();
        const double norm = sparse_norm1(a.view());
        EXPECT_NEAR(norm, want, 1e-14 * want);
        EXPECT_EQ(alloc_live_count(), live);
        /* The sums in the caller's work (holding stale values): the same
         * value, nothing allocated; without work and memory, NaN. */
        std::vector<double> work(a.n, 1e300);
        alloc_fail_at(1);
        const double in_work = sparse_norm1(a.view(), work.data());
        const double without = sparse_norm1(a.view());
        alloc_fail_at(0);
        EXPECT_EQ(in_work, norm);
        if (a.colptr.empty()) {
            EXPECT_EQ(without, norm) << "the diagonal form needs no sums";
        } else {
            EXPECT_TRUE(std::isnan(without)) << without;
        }
        EXPECT_EQ(alloc_live_count(), live);
    }
}

/* The meter asks the poll once interrupt_work units have gathered: one unit
 * short of it to start, the first column asks, and a yes ends the product
 * with 0; a no lets it finish with the values of the unmetered product. */
TEST(SparseProducts, MeterStopsTheProductWhenThePollSaysYes)
{
    for (const upper_matrix &a : all_matrices()) {
        SCOPED_TRACE(a.name);
        const int32_t w = 3;
        const std::vector<double> x = random_block(a.n, w, 4u);
        std::vector<double> plain(x.size()), plain_vector(a.n);
        ASSERT_EQ(sparse_block_product(a.view(), x.data(), plain.data(), w), 1);
        ASSERT_EQ(sparse_vector_product(a.view(), x.data(), plain_vector.data(), w, 1), 1);
        for (int32_t yes : {0, 1}) {
            SCOPED_TRACE(yes ? "the poll says yes" : "the poll says no");
            std::vector<double> y(x.size()), yv(a.n);
            int32_t block = -1, vector = -1;
            int32_t asked = 0;
            {
                scripted_poll poll(yes);
                int64_t meter = interrupt_work - 1;
                block = sparse_block_product(a.view(), x.data(), y.data(), w, &meter);
                interrupt_reset();
                meter = interrupt_work - 1;
                vector = sparse_vector_product(a.view(), x.data(), yv.data(), w, 1, &meter);
                asked = poll.asked();
            }
            EXPECT_GE(asked, 2);
            EXPECT_EQ(block, yes ? 0 : 1);
            EXPECT_EQ(vector, yes ? 0 : 1);
            if (yes)
                continue;
            EXPECT_EQ(std::memcmp(y.data(), plain.data(), y.size() * sizeof(double)), 0);
            EXPECT_EQ(std::memcmp(yv.data(), plain_vector.data(), a.n * sizeof(double)), 0);
        }
    }
}

} // namespace
