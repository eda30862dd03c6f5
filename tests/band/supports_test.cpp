/* Nodal springs and the elimination of supported DOFs. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <cstdint>
#include <vector>

#include "band/band.h"
#include "band/band_fixture.h"
#include "band/reference/reference_supports.h"

using namespace torvak;

TEST(AddSprings, AddsEachSpringToItsDiagonalOnly)
{
    const int32_t nnode = 3, ndof = 2, n = 6, hbw = 3;
    band_matrix K = random_band(n, hbw, 11);
    band_matrix before = K;
    const double sc[n] = {0.5, 0.0, -1.25, 3.0, 1e-3, 7.0};
    add_springs(K.data(), hbw, sc, nnode, ndof);
    for (int32_t i = 0; i < n; i++)
        for (int32_t o = 0; o < hbw; o++) {
            double want = before.v[i * hbw + o] + (o == 0 ? sc[i] : 0.0);
            EXPECT_EQ(K.v[i * hbw + o], want) << "row " << i << " offset " << o;
        }
    expect_band_outside_clean(K, "K");
}

/* The dense matrix d (order n) without the rows and columns in removed. */
static std::vector<double> delete_dofs(const std::vector<double> &d, int32_t n,
                                       const std::vector<int32_t> &removed)
{
    std::vector<int32_t> keep;
    for (int32_t i = 0; i < n; i++)
        if (std::find(removed.begin(), removed.end(), i) == removed.end())
            keep.push_back(i);
    size_t r = keep.size();
    std::vector<double> out(r * r);
    for (size_t i = 0; i < r; i++)
        for (size_t j = 0; j < r; j++)
            out[i * r + j] = d[static_cast<size_t>(keep[i]) * n + keep[j]];
    return out;
}

struct support_case {
    const char *name;
    int32_t ndof, hbw;
    std::vector<int32_t> codes;
    std::vector<int32_t> removed; /* global DOFs that must go */
};

TEST(ApplySupports, EqualsDeletingRowsAndColumnsFromTheFullMatrices)
{
    const support_case cases[] = {
        {"codes 12 0 2 1", 2, 4, {12, 0, 2, 1}, {0, 1, 5, 6}},
        {"codes 123 13 0 2 3", 3, 6, {123, 13, 0, 2, 3}, {0, 1, 2, 3, 5, 10, 14}},
        {"digit above ndof skipped", 3, 6, {24, 0}, {1}},
        {"diagonal matrices", 2, 1, {0, 2, 1}, {3, 4}},
        {"last DOF", 2, 4, {0, 0, 2}, {5}},
        {"every DOF", 2, 4, {12, 12, 12}, {0, 1, 2, 3, 4, 5}},
        {"no supports", 2, 4, {0, 0}, {}},
        {"full triangle", 2, 6, {1, 2, 0}, {0, 3}},
        {"negative code removes nothing", 2, 4, {-12, 1}, {2}},
    };
    unsigned seed = 1;
    for (const auto &c : cases) {
        int32_t nnode = static_cast<int32_t>(c.codes.size());
        int32_t n = nnode * c.ndof;
        band_matrix K = random_band(n, c.hbw, seed++);
        band_matrix M = random_band(n, c.hbw, seed++);
        std::vector<double> dK = delete_dofs(dense_of(K), n, c.removed);
        std::vector<double> dM = delete_dofs(dense_of(M), n, c.removed);

        int32_t nred = apply_supports(K.data(), M.data(), c.hbw, c.codes.data(), nnode, c.ndof);

        ASSERT_EQ(nred, n - static_cast<int32_t>(c.removed.size())) << c.name;
        expect_band_equals_dense(K, nred, dK, c.name);
        expect_band_equals_dense(M, nred, dM, c.name);
        expect_band_outside_clean(K, c.name);
        expect_band_outside_clean(M, c.name);
    }
}

TEST(ApplySupports, SpringsAndMassesAtSupportedDofsGoWithThem)
{
    /* Two nodes, one DOF each, diagonal: the spring of the supported DOF 0
     * leaves with its row, the spring of DOF 1 stays on its diagonal. */
    const int32_t codes[2] = {1, 0};
    const double sc[2] = {100.0, 5.0};
    band_matrix K(2, 1), M(2, 1);
    K.at(0, 0) = 1.0;
    K.at(1, 1) = 2.0;
    M.at(0, 0) = 3.0;
    M.at(1, 1) = 4.0;
    add_springs(K.data(), 1, sc, 2, 1);
    ASSERT_EQ(apply_supports(K.data(), M.data(), 1, codes, 2, 1), 1);
    EXPECT_EQ(K.at(0, 0), 7.0);
    EXPECT_EQ(M.at(0, 0), 4.0);
}

/* The one sweep leaves the bytes of removing the DOFs one by one, the rows
 * below nred and the places for columns beyond the order included (filled
 * here with values, not zeros, so that a sweep that cleared them or moved
 * them would show), for random codes over every pattern of a node's DOFs. */
TEST(ApplySupports, OneSweepGivesTheBytesOfOneRemovalPerDof)
{
    std::mt19937 gen(2024);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    int cases = 0;
    for (int32_t ndof = 1; ndof <= 6; ndof++)
        for (int32_t nnode : {1, 2, 5, 13})
            for (int32_t hbw : {1, 2, ndof + 1, 3 * ndof, nnode * ndof + 2}) {
                for (int trial = 0; trial < 4; trial++) {
                    std::vector<int32_t> codes(nnode, 0);
                    for (int32_t k = 0; k < nnode; k++)
                        for (int32_t d = 1; d <= ndof + 1; d++) /* ndof + 1: skipped */
                            if (gen() % 3 == 0)
                                codes[k] = codes[k] * 10 + d;
                    if (trial == 3)
                        for (int32_t &c : codes)
                            c = ndof == 1 ? 1 : 12; /* every node held */
                    const int32_t n = nnode * ndof;
                    band_matrix K(n, hbw), M(n, hbw);
                    for (int64_t p = 0; p < static_cast<int64_t>(n) * hbw; p++) {
                        K.v[p] = value(gen);
                        M.v[p] = value(gen);
                    }
                    band_matrix K_ref = K, M_ref = M;
                    const int32_t nred = apply_supports(K.data(), M.data(), hbw, codes.data(),
                                                        nnode, ndof);
                    const int32_t nred_ref = reference_apply_supports(
                        K_ref.data(), M_ref.data(), hbw, codes.data(), nnode, ndof);
                    ASSERT_EQ(nred, nred_ref) << ndof << " " << nnode << " " << hbw;
                    ASSERT_EQ(std::memcmp(K.data(), K_ref.data(), K.v.size() * sizeof(double)), 0)
                        << "K, ndof " << ndof << " nnode " << nnode << " hbw " << hbw;
                    ASSERT_EQ(std::memcmp(M.data(), M_ref.data(), M.v.size() * sizeof(double)), 0)
                        << "M, ndof " << ndof << " nnode " << nnode << " hbw " << hbw;
                    cases++;
                }
            }
    EXPECT_EQ(cases, 6 * 4 * 5 * 4);
}
