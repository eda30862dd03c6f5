/* The interrupt poll inside the long kernels: they advance the caller's
 * meter after every chunk of rows, on the caller's thread, and a yes ends
 * them at the end of the chunk in hand, its later rows untouched; what they
 * wrote up to there are the bits of the whole run. */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/base.h"
#include "base/thread_team.h"
#include "eigen/eigen.h"
#include "support/capture.h"
#include "support/chunk_work.h"
#include "support/scripted_poll.h"

using namespace torvak;

namespace {

typedef std::vector<double> doubles;

/* What no kernel writes: the mark of an untouched value. */
const double untouched = 1e300;

/* Random symmetric band matrix, diagonally dominant. */
doubles dominant_band(std::mt19937_64 &gen, int32_t n, int32_t hbw)
{
    std::uniform_real_distribution<double> off(-1.0, 1.0);
    doubles a(static_cast<size_t>(n) * hbw, 0.0), row_abs(n, 0.0);
    for (int32_t i = 0; i < n; i++)
        for (int32_t d = 1; d < hbw && i + d < n; d++) {
            const double v = off(gen);
            a[static_cast<size_t>(i) * hbw + d] = v;
            row_abs[i] += std::fabs(v);
            row_abs[i + d] += std::fabs(v);
        }
    for (int32_t i = 0; i < n; i++)
        a[static_cast<size_t>(i) * hbw] = row_abs[i] + 1.0;
    return a;
}

doubles random_block(std::mt19937_64 &gen, size_t count)
{
    std::uniform_real_distribution<double> value(-2.0, 2.0);
    doubles x(count);
    for (double &v : x)
        v = value(gen);
    return x;
}

enum kernel_kind { block_product, vector_product, forward_sweep };

/* A kernel over a row-major output of n rows of `width` values. */
struct kernel_input {
    kernel_kind kind;
    int32_t n, hbw, m;
    doubles a, x; /* the band matrix (the factor for the substitution) and the block */
    int32_t width() const { return kind == vector_product ? 1 : m; }
    /* The multiply-adds the kernel counts for a row. */
    int64_t row_work() const
    {
        const int64_t band = 2 * static_cast<int64_t>(hbw) - 1;
        switch (kind) {
        case block_product: return m * band;
        case vector_product: return band;
        default: return static_cast<int64_t>(m) * hbw;
        }
    }
    int32_t run(doubles &out, thread_team *team, int64_t *meter) const
    {
        switch (kind) {
        case block_product:
            return band_block_product(a.data(), x.data(), out.data(), n, hbw, m, team, meter);
        case vector_product:
            return band_vector_product(a.data(), x.data(), out.data(), n, hbw, m, m - 1, team,
                                       meter);
        default:
            return band_substitute(a.data(), x.data(), out.data(), n, hbw, m, team, meter);
        }
    }
};

kernel_input make_input(kernel_kind kind, int32_t n, int32_t hbw, int32_t m, uint64_t seed)
{
    std::mt19937_64 gen(seed);
    kernel_input in = {kind, n, hbw, m, dominant_band(gen, n, hbw),
                       random_block(gen, static_cast<size_t>(n) * m)};
    if (kind == forward_sweep) {
        EXPECT_EQ(band_cholesky(in.a.data(), n, hbw, pivot_ratio), 1);
    }
    return in;
}

/* Leading rows of out holding a written value; the rows after them must be
 * untouched whole. */
int32_t written_rows(const doubles &out, int32_t n, int32_t width)
{
    int32_t r = 0;
    while (r < n && out[static_cast<size_t>(r) * width] != untouched)
        r++;
    for (size_t p = static_cast<size_t>(r) * width; p < out.size(); p++)
        EXPECT_EQ(out[p], untouched) << "a value after the first untouched row, at " << p;
    return r;
}

/* A yes at the first question: with a meter one unit short, right after the
 * first chunk; with a fresh one, after the chunk in which interrupt_work
 * units have gathered. Chunks of interrupt_work as in the module, and of a
 * few thousand units in small problems. The block product of the first
 * size has three chunks, each sweep of its substitution two. */
TEST(KernelInterrupt, YesEndsTheKernelAfterTheChunkInHand)
{
    struct stop_case {
        const char *name;
        kernel_kind kind;
        int32_t n, hbw, m;
        int64_t units; /* work of a chunk; 0: interrupt_work */
        int64_t start; /* the meter on entry */
    };
    const stop_case cases[] = {
        {"block product, fresh meter", block_product, 3000, 150, 40, 0, 0},
        {"block product", block_product, 3000, 150, 40, 0, interrupt_work - 1},
        {"block product, small chunks", block_product, 300, 20, 11, 1 << 12, interrupt_work - 1},
        {"vector product, small chunks", vector_product, 2000, 20, 3, 1 << 12,
         interrupt_work - 1},
        {"forward sweep", forward_sweep, 3000, 150, 40, 0, interrupt_work - 1},
        {"forward sweep, small chunks", forward_sweep, 300, 20, 11, 1 << 12, interrupt_work - 1},
        {"diagonal factor, small chunks", forward_sweep, 2000, 1, 5, 1 << 12,
         interrupt_work - 1},
    };
    uint64_t seed = 1;
    for (const stop_case &c : cases) {
        const kernel_input in = make_input(c.kind, c.n, c.hbw, c.m, seed++);
        const chunk_work_scope cut(c.units);
        const int64_t chunk = c.units > 0 ? c.units : interrupt_work;
        doubles whole(static_cast<size_t>(c.n) * in.width(), untouched);
        ASSERT_EQ(in.run(whole, nullptr, nullptr), 1) << c.name;
        for (int32_t threads : {1, 3}) {
            SCOPED_TRACE(testing::Message() << c.name << ", threads " << threads);
            const team_guard t(thread_team_start(threads));
            doubles out(whole.size(), untouched);
            int64_t meter = c.start;
            scripted_poll poll(1);
            notify_capture events;
            EXPECT_EQ(in.run(out, t.get(), &meter), 0);
            EXPECT_EQ(poll.asked(), 1);
            EXPECT_EQ(poll.asked_off_thread(), 0);
            const int32_t rows = written_rows(out, c.n, in.width());
            EXPECT_GT(rows, 0);
            EXPECT_LT(rows, c.n) << "the kernel ran to its end";
            /* The question came once the meter had gathered interrupt_work,
             * and the kernel ended within a chunk of it. */
            const int64_t done = c.start + rows * in.row_work();
            EXPECT_GE(done, interrupt_work);
            EXPECT_LT(done - interrupt_work, 2 * chunk);
            if (c.kind != forward_sweep) {
                const size_t count = static_cast<size_t>(rows) * in.width();
                EXPECT_EQ(std::memcmp(out.data(), whole.data(), count * sizeof(double)), 0)
                    << "the rows written are those of the whole run";
            } else {
                /* An interrupted substitution tells its start and end only. */
                const std::vector<notify_event> expected = {{notify_start, 0, 0},
                                                            {notify_end, 0, 0}};
                EXPECT_TRUE(events.list() == expected);
            }
        }
    }
}

/* A question in the back sweep, once the forward sweep is done: the rows
 * from the last up to where the sweep stopped hold the solution, the rows
 * above it still the forward values. */
TEST(KernelInterrupt, YesInTheBackSweepLeavesTheRowsAboveUnsolved)
{
    const int32_t n = 400, hbw = 20, m = 11;
    const kernel_input in = make_input(forward_sweep, n, hbw, m, 99);
    const chunk_work_scope cut(1 << 12);
    const int64_t sweep = static_cast<int64_t>(n) * in.row_work();
    doubles whole(static_cast<size_t>(n) * m, untouched);
    ASSERT_EQ(in.run(whole, nullptr, nullptr), 1);
    for (int32_t threads : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "threads " << threads);
        const team_guard t(thread_team_start(threads));
        doubles out(whole.size(), untouched);
        int64_t meter = interrupt_work - sweep - 1; /* asked in the first back chunk */
        scripted_poll poll(1);
        EXPECT_EQ(in.run(out, t.get(), &meter), 0);
        EXPECT_EQ(poll.asked(), 1);
        int32_t solved = 0;
        while (solved < n && std::memcmp(&out[static_cast<size_t>(n - 1 - solved) * m],
                                         &whole[static_cast<size_t>(n - 1 - solved) * m],
                                         m * sizeof(double)) == 0)
            solved++;
        EXPECT_GT(solved, 0);
        EXPECT_LT(static_cast<int64_t>(solved) * in.row_work(), 2 * chunk_work());
        for (double v : out)
            EXPECT_NE(v, untouched) << "the forward sweep had written every row";
    }
}

/* Gram–Schmidt forms M·X first: a yes after its first chunk ends the call
 * before any vector is touched. The M-inner products of the pairs stop
 * after their first chunk alike. */
TEST(KernelInterrupt, GramSchmidtStopsInsideItsFirstProduct)
{
    const int32_t n = 2000, hbw = 20, m = 12;
    std::mt19937_64 gen(5);
    const doubles M = dominant_band(gen, n, hbw);
    const doubles X = random_block(gen, static_cast<size_t>(n) * m);
    const chunk_work_scope cut(1 << 12);
    for (int32_t threads : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "threads " << threads);
        const team_guard t(thread_team_start(threads));
        doubles x = X, R(static_cast<size_t>(m) * (m + 1) / 2, untouched), y(n), Y(x.size());
        int32_t count = m;
        int64_t meter = interrupt_work - 1;
        scripted_poll poll(1);
        EXPECT_EQ(m_gram_schmidt(x.data(), M.data(), R.data(), y.data(), n, hbw, &count, t.get(),
                                 Y.data(), &meter),
                  0);
        EXPECT_EQ(poll.asked(), 1);
        EXPECT_EQ(poll.asked_off_thread(), 0);
        EXPECT_EQ(count, m);
        EXPECT_EQ(std::memcmp(x.data(), X.data(), x.size() * sizeof(double)), 0);
        for (double r : R)
            EXPECT_EQ(r, untouched);
    }
    /* The M-inner products of the same block end after the first chunk
     * too, with 0: the second tile (vectors 8 … 11) is never started. */
    scripted_poll poll(1);
    int64_t meter = interrupt_work - 1;
    doubles G(static_cast<size_t>(m) * m, untouched);
    EXPECT_EQ(m_gram_upper(M.data(), n, hbw, X.data(), m, m, G.data(), &meter), 0);
    EXPECT_EQ(poll.asked(), 1);
    for (int32_t j = 8; j < m; j++)
        for (int32_t i = 0; i <= j; i++)
            EXPECT_EQ(G[static_cast<size_t>(j) * m + i], untouched) << j << " " << i;
}

/* The residuals of a yes inside the products of the first pair: none is
 * written; with a poll that says no, the same bits as without a meter. */
TEST(KernelInterrupt, PairResidualsStopInsideTheFirstPair)
{
    const int32_t n = 2000, hbw = 20, m = 4;
    std::mt19937_64 gen(6);
    const doubles K = dominant_band(gen, n, hbw), M = dominant_band(gen, n, hbw);
    const doubles X = random_block(gen, static_cast<size_t>(n) * m);
    const doubles lambda = {1.0, 2.0, 3.0, 4.0};
    const chunk_work_scope cut(1 << 12);
    doubles work(2 * static_cast<size_t>(n)), plain(m, untouched);
    EXPECT_EQ(pair_residuals(K.data(), M.data(), n, hbw, hbw, X.data(), m, lambda.data(), m,
                             plain.data(), work.data()),
              1);
    {
        scripted_poll poll(1);
        int64_t meter = interrupt_work - 1;
        doubles residual(m, untouched);
        EXPECT_EQ(pair_residuals(K.data(), M.data(), n, hbw, hbw, X.data(), m, lambda.data(), m,
                                 residual.data(), work.data(), &meter),
                  0);
        EXPECT_EQ(poll.asked(), 1);
        for (double r : residual)
            EXPECT_EQ(r, untouched);
    }
    scripted_poll never(0);
    int64_t meter = interrupt_work - 1;
    doubles residual(m, untouched);
    EXPECT_EQ(pair_residuals(K.data(), M.data(), n, hbw, hbw, X.data(), m, lambda.data(), m,
                             residual.data(), work.data(), &meter),
              1);
    EXPECT_GT(never.asked(), 0);
    EXPECT_EQ(std::memcmp(residual.data(), plain.data(), m * sizeof(double)), 0);
}

} // namespace
