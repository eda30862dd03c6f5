/* The projected problem, solved in steps so that the poll can stop it,
 * against LAPACK's dsyevr on the same matrix, for orders around LAPACK's
 * block size and crossover, for matrices it scales, for clusters and double
 * eigenvalues, and when the back-transformation runs in chunks of a few
 * columns: for all eigenvalues (dsyevr's MRRR path) the same bits; for some
 * (where dsyevr bisects and the steps take MRRR for the index range) the
 * same eigenvalues to rounding and an orthonormal set of true eigenvectors.
 * The tridiagonal step on the caller's thread and on a thread of its own
 * gives the same bits. A yes of the poll at any question ends the call with
 * −1 and no further work. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "base/base.h"
#include "lanczos/lanczos.h"
#include "lanczos/lapack_calls.h"
#include "support/chunk_work.h"
#include "support/scripted_poll.h"

using namespace torvak;

namespace {

enum class shape { random, decaying, doubled };

/* A symmetric k × k matrix (both triangles, leading dimension k + 3, the
 * rows beyond k hold NaN): random entries in [−1, 1); a decaying diagonal
 * 0.9^i with noise of 1e-3, as a Lanczos projection has it (its small
 * eigenvalues cluster); or two copies of one random block, whose every
 * eigenvalue is double. Every entry is multiplied by scale. */
std::vector<double> test_matrix(int32_t k, shape kind, double scale, uint64_t seed)
{
    const int32_t ld = k + 3;
    std::vector<double> a(static_cast<size_t>(ld) * k, std::nan(""));
    uint64_t s = seed;
    auto next = [&s]() {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(s >> 11) / 4503599627370496.0 - 1.0;
    };
    const int32_t half = (k + 1) / 2;
    for (int32_t j = 0; j < k; j++)
        for (int32_t i = j; i < k; i++) {
            double v = next();
            if (kind == shape::decaying)
                v = (i == j ? std::pow(0.9, i) : 0.0) + 1e-3 * v;
            if (kind == shape::doubled) {
                v = 0.0;
                if ((i < half) == (j < half)) {
                    const int32_t bi = i % half, bj = j % half;
                    uint64_t t = seed + 977u * static_cast<uint64_t>(bi < bj ? bi : bj) +
                                 31u * static_cast<uint64_t>(bi < bj ? bj : bi);
                    t = t * 6364136223846793005ULL + 1442695040888963407ULL;
                    v = static_cast<double>(t >> 11) / 4503599627370496.0 - 1.0;
                }
            }
            a[static_cast<size_t>(j) * ld + i] = scale * v;
            a[static_cast<size_t>(i) * ld + j] = scale * v;
        }
    return a;
}

struct solution {
    int32_t status = 0;
    std::vector<double> w, z;
};

solution by_steps(int32_t k, std::vector<double> a, int32_t count, int64_t *meter)
{
    solution r;
    const int32_t ld = k + 3;
    r.w.assign(k, 0.0);
    r.z.assign(static_cast<size_t>(ld) * count, 0.0);
    r.status = symmetric_eigen_top(k, a.data(), ld, count, r.w.data(), r.z.data(), ld, meter);
    r.w.resize(count);
    return r;
}

solution by_dsyevr(int32_t k, std::vector<double> a, int32_t count)
{
    solution r;
    const lapack_int order = k, ld = k + 3, first = k - count + 1, last = k;
    const lapack_int lwork = 90 * order, liwork = 10 * order;
    std::vector<double> work(lwork);
    std::vector<lapack_int> iwork(liwork), isuppz(2 * static_cast<size_t>(k));
    r.w.assign(k, 0.0);
    r.z.assign(static_cast<size_t>(ld) * count, 0.0);
    const double none = 0.0, abstol = DBL_MIN;
    lapack_int found = 0, info = 0;
    dsyevr_("V", "I", "L", &order, a.data(), &ld, &none, &none, &first, &last, &abstol, &found,
            r.w.data(), r.z.data(), &ld, isuppz.data(), work.data(), &lwork, iwork.data(),
            &liwork, &info, 1, 1, 1);
    r.status = info == 0 && found == count ? 1 : 0;
    r.w.resize(count);
    return r;
}

bool same_bits(const std::vector<double> &x, const std::vector<double> &y)
{
    return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof(double)) == 0;
}

struct eigen_case {
    int32_t k;
    shape kind;
    double scale;
};

} // namespace

/* The largest |entry| of A·z_j − w_j·z_j over the count pairs, and of
 * ZᵀZ − I, for the k × k matrix a (both triangles, leading dimension
 * k + 3) and vectors of leading dimension k + 3. */
void pair_errors(int32_t k, const std::vector<double> &a, const solution &r, int32_t count,
                 double *residual, double *orthogonality)
{
    const size_t ld = static_cast<size_t>(k) + 3;
    *residual = 0.0;
    *orthogonality = 0.0;
    for (int32_t j = 0; j < count; j++) {
        for (int32_t i = 0; i < k; i++) {
            double s = -r.w[j] * r.z[j * ld + i];
            for (int32_t c = 0; c < k; c++)
                s += a[c * ld + i] * r.z[j * ld + c];
            *residual = std::max(*residual, std::fabs(s));
        }
        for (int32_t q = 0; q <= j; q++) {
            double s = q == j ? -1.0 : 0.0;
            for (int32_t i = 0; i < k; i++)
                s += r.z[j * ld + i] * r.z[q * ld + i];
            *orthogonality = std::max(*orthogonality, std::fabs(s));
        }
    }
}

TEST(SymmetricEigen, AgreesWithDsyevr)
{
    const eigen_case cases[] = {
        {2, shape::random, 1.0},       {3, shape::random, 1.0},
        {31, shape::random, 1.0},      {33, shape::decaying, 1.0},
        {40, shape::random, 1e-160},   {74, shape::decaying, 1.0},
        {76, shape::random, 1e160},    {100, shape::doubled, 1.0},
        {129, shape::decaying, 1.0},   {257, shape::random, 1.0},
        {200, shape::decaying, 1e-300}, {64, shape::doubled, 1e200},
    };
    for (const eigen_case &c : cases) {
        const std::vector<double> a = test_matrix(c.k, c.kind, c.scale, 7u + c.k);
        double largest = 0.0;
        for (int32_t j = 0; j < c.k; j++)
            for (int32_t i = 0; i < c.k; i++)
                largest = std::max(largest, std::fabs(a[static_cast<size_t>(j) * (c.k + 3) + i]));
        for (int32_t count : {1, c.k / 2, c.k - 1, c.k}) {
            if (count < 1)
                continue;
            SCOPED_TRACE(testing::Message() << "k " << c.k << " count " << count << " scale "
                                            << c.scale << " shape " << int(c.kind));
            const solution ref = by_dsyevr(c.k, a, count);
            /* Default chunks with the tridiagonal step on the caller's
             * thread, small ones with it on a thread of its own. */
            solution got[2];
            for (int32_t way = 0; way < 2; way++) {
                chunk_work_scope cut(way == 0 ? 0 : 1000);
                background_floor_scope floor(way == 0 ? INT64_MAX : 1);
                int64_t meter = 0;
                got[way] = by_steps(c.k, a, count, &meter);
            }
            EXPECT_EQ(got[1].status, got[0].status);
            EXPECT_TRUE(same_bits(got[1].w, got[0].w));
            EXPECT_TRUE(same_bits(got[1].z, got[0].z));
            if (count == c.k) {
                EXPECT_EQ(got[0].status, ref.status);
                if (ref.status == 1) {
                    EXPECT_TRUE(same_bits(got[0].w, ref.w));
                    EXPECT_TRUE(same_bits(got[0].z, ref.z));
                }
                continue;
            }
            if (ref.status != 1)
                continue; /* dsyevr's bisection fails on a tiny scaled cluster */
            ASSERT_EQ(got[0].status, 1);
            const double unit = 64.0 * c.k * DBL_EPSILON * largest;
            for (int32_t j = 0; j < count; j++)
                EXPECT_NEAR(got[0].w[j], ref.w[j], unit) << j;
            double residual = 0.0, orthogonality = 0.0;
            pair_errors(c.k, a, got[0], count, &residual, &orthogonality);
            EXPECT_LE(residual, unit);
            EXPECT_LE(orthogonality, 64.0 * c.k * DBL_EPSILON);
        }
    }
}

/* Every question of the poll, in the bisection path (half the
 * eigenvalues) and the MRRR path (all): a yes ends the call at once. The
 * tridiagonal step stays on the caller's thread, where the questions do
 * not depend on timing. */
TEST(SymmetricEigen, PollStopsEveryStep)
{
    const int32_t k = 400;
    const std::vector<double> a = test_matrix(k, shape::random, 1.0, 3u);
    background_floor_scope inline_step(INT64_MAX);
    for (int32_t count : {k / 2, k}) {
        int32_t questions = 0;
        {
            scripted_poll never(0);
            int64_t meter = 0;
            EXPECT_EQ(by_steps(k, a, count, &meter).status, 1);
            questions = never.asked();
        }
        ASSERT_GE(questions, 3) << "count " << count;
        for (int32_t yes = 1; yes <= questions; yes++) {
            SCOPED_TRACE(testing::Message() << "count " << count << " yes at " << yes);
            scripted_poll poll(yes);
            int64_t meter = 0;
            EXPECT_EQ(by_steps(k, a, count, &meter).status, -1);
            EXPECT_EQ(poll.asked(), yes);
            EXPECT_EQ(interrupt_work_after_yes(), 0);
        }
    }
}

/* A poll that says yes while a step runs on a thread of its own, and
 * counts the questions asked on another thread than the caller's. */
std::thread::id caller;
int32_t off_caller = 0;
int32_t yes_while_away(void)
{
    if (std::this_thread::get_id() != caller)
        off_caller = off_caller + 1;
    return background_running() > 0 ? 1 : 0;
}

/* The tridiagonal step on a thread of its own, stopped while it runs: the
 * call ends with the stop, and the step left behind frees its memory on
 * its own thread. */
TEST(SymmetricEigen, StopDuringTheBackgroundStep)
{
    const int32_t k = 600;
    const std::vector<double> a = test_matrix(k, shape::random, 1.0, 5u);
    background_floor_scope away(1);
    for (int32_t count : {k / 2, k}) {
        SCOPED_TRACE(testing::Message() << "count " << count);
        const int64_t live = alloc_live_count();
        caller = std::this_thread::get_id();
        off_caller = 0;
        interrupt_reset();
        set_interrupt_poll(yes_while_away);
        int64_t meter = 0;
        EXPECT_EQ(by_steps(k, a, count, &meter).status, -1);
        set_interrupt_poll(nullptr);
        interrupt_reset();
        background_drain();
        EXPECT_EQ(background_running(), 0);
        EXPECT_EQ(off_caller, 0);
        EXPECT_EQ(alloc_live_count(), live);
    }
}
