/* The basis products against plain loops that sum every entry over its
 * inner index in ascending order, one term at a time: the kernels promise
 * that order, so the bits must be equal, also when they run in chunks of
 * four rows and ask a poll that says no between them, and on a team of
 * three threads, whose parts split the rows or the columns. Values of widely
 * spread magnitudes make another order show in the last bits. A yes of the
 * poll ends a kernel after the chunk in hand. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "base/base.h"
#include "base/thread_team.h"
#include "lanczos/lanczos.h"
#include "support/chunk_work.h"
#include "support/scripted_poll.h"

using namespace torvak;

namespace {

const double sentinel = std::numeric_limits<double>::quiet_NaN();

std::vector<double> spread_values(size_t count, uint64_t seed)
{
    std::vector<double> v(count);
    uint64_t s = seed;
    for (double &x : v) {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        const double u = static_cast<double>(s >> 11) / 9007199254740992.0; /* [0, 1) */
        x = (u - 0.5) * std::ldexp(1.0, static_cast<int>(s % 21) - 10);
    }
    return v;
}

/* n rows of k values at stride ld; the entries beyond k hold NaN, which
 * would spread into any result that read them. */
std::vector<double> basis(int64_t n, int32_t k, int64_t ld, uint64_t seed)
{
    std::vector<double> v = spread_values(static_cast<size_t>(n * ld), seed);
    for (int64_t r = 0; r < n; r++)
        for (int64_t c = k; c < ld; c++)
            v[static_cast<size_t>(r * ld + c)] = sentinel;
    return v;
}

bool same_bits(const std::vector<double> &a, const std::vector<double> &b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

/* Widths 1 … 8 have their own tiles, 9 takes the generic path; n with every
 * remainder of the four-row tiles; k around the four-column tiles. */
const int32_t widths[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
const int64_t orders[] = {1, 3, 4, 6, 13, 31};
const std::vector<int32_t> columns = {1, 3, 4, 7, 12};

/* The work of a chunk: interrupt_work as in the module (one chunk for
 * these shapes), and so little that every chunk is four rows. */
const int64_t chunk_units[] = {0, 4};

/* Runs check(w, n, k, meter, team) for every width, order and basis size
 * k of ks, both chunk works, and serially and on a team of three; the
 * meter starts one unit short of a question, with a poll that says no, so
 * that a question comes after the first chunk. */
template <class Check> void for_each_shape(const std::vector<int32_t> &ks, Check check)
{
    const team_guard three(thread_team_start(3));
    for (thread_team *team : {static_cast<thread_team *>(nullptr), three.get()})
        for (int64_t units : chunk_units)
            for (int32_t w : widths)
                for (int64_t n : orders)
                    for (int32_t k : ks) {
                        SCOPED_TRACE(testing::Message()
                                     << "w " << w << ", n " << n << ", k " << k << ", chunk "
                                     << units << ", threads " << thread_team_size(team));
                        const chunk_work_scope cut(units);
                        scripted_poll never(0);
                        int64_t meter = interrupt_work - 1;
                        check(w, n, k, &meter, team);
                        EXPECT_EQ(never.asked(), 1)
                            << "asked after the first chunk, then not before interrupt_work more";
                    }
}

TEST(BasisKernels, CoefficientsSumTheRowsInOrder)
{
    for_each_shape(columns, [](int32_t w, int64_t n, int32_t k, int64_t *meter, thread_team *team) {
        const int64_t ldv = k + 3;
        std::vector<double> V = basis(n, k, ldv, 1 + w + 10 * n + 1000 * k);
        std::vector<double> MZ = spread_values(static_cast<size_t>(n * w), 7 + w * n);
        std::vector<double> C(static_cast<size_t>(k) * w, sentinel);
        std::vector<double> expected(C.size());
        for (int32_t j = 0; j < w; j++)
            for (int32_t i = 0; i < k; i++) {
                double t = 0.0;
                for (int64_t r = 0; r < n; r++)
                    t = t + MZ[r * w + j] * V[r * ldv + i];
                expected[static_cast<size_t>(j) * k + i] = t;
            }
        (void)team; /* the coefficients run on the caller's thread */
        EXPECT_EQ(basis_coefficients(V.data(), ldv, k, MZ.data(), w, n, C.data(), meter), 1);
        EXPECT_TRUE(same_bits(C, expected));
    });
}

TEST(BasisKernels, SubtractSumsTheColumnsInOrder)
{
    for_each_shape(columns, [](int32_t w, int64_t n, int32_t k, int64_t *meter, thread_team *team) {
        const int64_t ldv = k + 2;
        std::vector<double> V = basis(n, k, ldv, 3 + w + 10 * n + 1000 * k);
        std::vector<double> CT = spread_values(static_cast<size_t>(k) * w, 5 + w * k);
        std::vector<double> Z = spread_values(static_cast<size_t>(n * w), 9 + w + n);
        std::vector<double> expected = Z;
        for (int64_t r = 0; r < n; r++)
            for (int32_t j = 0; j < w; j++) {
                double t = Z[r * w + j];
                for (int32_t i = 0; i < k; i++)
                    t = t - V[r * ldv + i] * CT[static_cast<size_t>(i) * w + j];
                expected[r * w + j] = t;
            }
        EXPECT_EQ(basis_subtract(V.data(), ldv, k, CT.data(), w, n, Z.data(), meter, team), 1);
        EXPECT_TRUE(same_bits(Z, expected));
    });
}

/* Y = V·S into a separate Y (its entries beyond q untouched) and into V
 * itself (q <= k), where every row must be read whole before it is
 * written. */
TEST(BasisKernels, CombineSumsTheColumnsInOrderAlsoInPlace)
{
    for_each_shape({1, 3, 4, 7, 9, 12}, [](int32_t q, int64_t n, int32_t k, int64_t *meter,
                                           thread_team *team) {
        const int64_t ldv = k + 1;
        const std::vector<double> V = basis(n, k, ldv, 11 + q + 10 * n + 1000 * k);
        std::vector<double> ST = spread_values(static_cast<size_t>(k) * q, 13 + q * k);
        std::vector<double> expected(static_cast<size_t>(n) * q);
        for (int64_t r = 0; r < n; r++)
            for (int32_t j = 0; j < q; j++) {
                double t = 0.0;
                for (int32_t i = 0; i < k; i++)
                    t = t + V[r * ldv + i] * ST[static_cast<size_t>(i) * q + j];
                expected[r * q + j] = t;
            }
        std::vector<double> work(4 * static_cast<size_t>(q) * basis_parts, sentinel);

        const int64_t ldy = q + 2;
        std::vector<double> Y(static_cast<size_t>(n * ldy), -2.5), got;
        EXPECT_EQ(basis_combine(V.data(), ldv, k, ST.data(), q, n, Y.data(), ldy, work.data(),
                                meter, team),
                  1);
        bool pad_kept = true;
        for (int64_t r = 0; r < n; r++) {
            got.insert(got.end(), Y.begin() + r * ldy, Y.begin() + r * ldy + q);
            pad_kept = pad_kept && Y[r * ldy + q] == -2.5 && Y[r * ldy + q + 1] == -2.5;
        }
        EXPECT_TRUE(same_bits(got, expected)) << "separate Y";
        EXPECT_TRUE(pad_kept);

        if (q > k)
            return;
        std::vector<double> inplace = V;
        EXPECT_EQ(basis_combine(inplace.data(), ldv, k, ST.data(), q, n, inplace.data(), ldv,
                                work.data(), meter, team),
                  1);
        got.clear();
        bool rest_kept = true;
        for (int64_t r = 0; r < n; r++) {
            got.insert(got.end(), inplace.begin() + r * ldv, inplace.begin() + r * ldv + q);
            rest_kept = rest_kept &&
                        std::memcmp(&inplace[r * ldv + q], &V[r * ldv + q],
                                    (ldv - q) * sizeof(double)) == 0;
        }
        EXPECT_TRUE(same_bits(got, expected)) << "Y = V";
        EXPECT_TRUE(rest_kept);
    });
}

/* A yes after the first chunk (the meter one unit short): the kernel
 * returns 0 and leaves the rows after that chunk as they were; the sums of
 * the coefficients hold the rows up to there. Chunks of four rows. */
TEST(BasisKernels, YesEndsTheKernelAfterTheChunkInHand)
{
    const int64_t n = 31;
    const int32_t k = 7, w = 3;
    const int64_t ldv = k + 1;
    const std::vector<double> V = basis(n, k, ldv, 21);
    const std::vector<double> B = spread_values(static_cast<size_t>(n) * w, 22);
    const std::vector<double> S = spread_values(static_cast<size_t>(k) * w, 23);
    const chunk_work_scope cut(4);
    /* The rows of out (stride `stride`, `width` values) that differ from
     * before: exactly the first `rows`. */
    auto changed_rows = [](const std::vector<double> &out, const std::vector<double> &before,
                           int64_t stride, int32_t width) {
        int64_t rows = 0;
        while (rows < n && std::memcmp(&out[rows * stride], &before[rows * stride],
                                       width * sizeof(double)) != 0)
            rows++;
        for (int64_t r = rows; r < n; r++)
            EXPECT_EQ(std::memcmp(&out[r * stride], &before[r * stride], width * sizeof(double)),
                      0)
                << "row " << r << " changed after an unchanged one";
        return rows;
    };
    {
        SCOPED_TRACE("subtract");
        scripted_poll poll(1);
        int64_t meter = interrupt_work - 1;
        std::vector<double> Z = B;
        EXPECT_EQ(basis_subtract(V.data(), ldv, k, S.data(), w, n, Z.data(), &meter), 0);
        EXPECT_EQ(poll.asked(), 1);
        EXPECT_EQ(changed_rows(Z, B, w, w), 4);
    }
    {
        SCOPED_TRACE("combine");
        scripted_poll poll(1);
        int64_t meter = interrupt_work - 1;
        std::vector<double> work(4 * w * basis_parts), Y(static_cast<size_t>(n) * w, -2.5);
        const std::vector<double> before = Y;
        EXPECT_EQ(basis_combine(V.data(), ldv, k, S.data(), w, n, Y.data(), w, work.data(),
                                &meter),
                  0);
        EXPECT_EQ(poll.asked(), 1);
        EXPECT_EQ(changed_rows(Y, before, w, w), 4);
    }
    {
        SCOPED_TRACE("coefficients");
        scripted_poll poll(1);
        int64_t meter = interrupt_work - 1;
        std::vector<double> C(static_cast<size_t>(k) * w, sentinel);
        EXPECT_EQ(basis_coefficients(V.data(), ldv, k, B.data(), w, n, C.data(), &meter), 0);
        EXPECT_EQ(poll.asked(), 1);
        std::vector<double> first_rows(C.size());
        for (int32_t j = 0; j < w; j++)
            for (int32_t i = 0; i < k; i++) {
                double t = 0.0;
                for (int64_t r = 0; r < 4; r++)
                    t = t + B[r * w + j] * V[r * ldv + i];
                first_rows[static_cast<size_t>(j) * k + i] = t;
            }
        EXPECT_TRUE(same_bits(C, first_rows)) << "the sums over the first four rows";
    }
}

} // namespace
