/* Block Lanczos on a pencil in sparse storage (the supernodal factor of K
 * on CHOLMOD's analysis, the products on compressed columns) against the same K and M in band
 * storage, on triangle strips: the same eigenpairs, the same bits for every
 * thread count, its Sturm count, its refusal, its memory failures and its
 * interrupt. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "band/band.h"
#include "band/strip_mesh.h"
#include "base/base.h"
#include "elements/elements.h"
#include "lanczos/lanczos.h"
#include "sparse/sparse.h"
#include "support/scripted_poll.h"
#include "support/failure_probe.h"

using namespace torvak;

namespace {

#define SKIP_WITHOUT_CHOLMOD()                                                                 \
    if (sparse_available() == 0)                                                               \
    GTEST_SKIP() << "built without CHOLMOD"

/* K and M of a strip of nx × ny cells of plane-stress triangles numbered
 * along, clamped at x = 0, with a density (consistent or lumped mass),
 * nodal masses and a spring: after the supports in band storage, and in
 * compressed columns with the symbolic analysis of K. */
struct strip_pencils {
    int32_t n = 0, hbw = 0;
    std::vector<double> K, M;
    sparse_km a = {};
    sparse_factor *factor = nullptr;

    strip_pencils(int32_t nx, int32_t ny, int32_t kind, bool clamped = true)
    {
        const strip_mesh s = make_strip(nx, ny, true, true);
        const int32_t ndof = 2, nnode = s.nnode;
        const int64_t ndofs = static_cast<int64_t>(ndof) * nnode;
        std::vector<double> ep, mk(ndofs, 0.0), sc(ndofs, 0.0);
        for (int32_t e = 0; e < s.nelem; e++)
            ep.insert(ep.end(), {0.1, 2.0e3 * (1.0 + 0.003 * (e % 17)), 0.3});
        std::vector<int32_t> codes(nnode, 0);
        for (int32_t v = 0; v < nnode; v++) {
            codes[v] = clamped && s.xy[2 * v] == 0.0 ? 12 : 0;
            mk[2 * v + 1] = 0.002 * (v % 7);
        }
        sc[ndofs - 1] = clamped ? 35.0 : 0.0;
        const double rho = 7.85;
        const element_density density = {&rho, 0, kind};

        int32_t order = 0;
        hbw = half_bandwidth(s.km.data(), s.eltype.data(), s.nelem, 3, ndof, nnode, &order);
        K.assign(static_cast<size_t>(order) * hbw, 0.0);
        M.assign(K.size(), 0.0);
        for (int32_t i = 0; i < order; i++)
            M[static_cast<size_t>(i) * hbw] = mk[i];
        EXPECT_EQ(assemble_km(K.data(), M.data(), order, hbw, s.nelem, nnode, 2, ndof, 3, 3,
                              s.xy.data(), s.km.data(), s.eltype.data(), ep.data(), nullptr,
                              &density),
                  1);
        add_springs(K.data(), hbw, sc.data(), nnode, ndof);
        n = apply_supports(K.data(), M.data(), hbw, codes.data(), nnode, ndof);

        std::vector<int64_t> rank(ndofs);
        free_dof_ranks(codes.data(), nnode, ndof, rank.data());
        node_graph g = {};
        EXPECT_EQ(build_node_graph(s.km.data(), s.eltype.data(), s.nelem, 3, nnode, &g), 1);
        EXPECT_EQ(sparse_pattern(g, ndof, rank.data(), &a), 1);
        node_graph_free(&g);
        EXPECT_EQ(sparse_assemble_km(&a, rank.data(), ndofs, mk.data(), sc.data(), s.nelem, 2,
                                     ndof, 3, 3, s.xy.data(), s.km.data(), s.eltype.data(),
                                     ep.data(), nullptr, &density),
                  1);
        EXPECT_EQ(a.n, n);
        factor = sparse_analyse(k_view(a));
        EXPECT_NE(factor, nullptr);
    }
    strip_pencils(const strip_pencils &) = delete;
    strip_pencils &operator=(const strip_pencils &) = delete;
    ~strip_pencils()
    {
        sparse_factor_free(factor);
        sparse_km_free(&a);
    }
    /* A fresh analysis, holding no numeric factor or work yet. */
    void analyse_again()
    {
        sparse_factor_free(factor);
        factor = sparse_analyse(k_view(a));
        EXPECT_NE(factor, nullptr);
    }
    km_pencil band() const { return band_pencil(K.data(), M.data(), n, hbw, hbw); }
    km_pencil sparse() const { return sparse_pencil(a, factor); }
};

struct run_result {
    int32_t cause = -1, nconv = -5, steps = 0;
    std::vector<double> lambda, modes;
    lanczos_outcome why = {};
};

run_result run(const km_pencil &P, int32_t neig, int32_t threads = 1, int32_t steps = 10000)
{
    run_result r;
    r.lambda.assign(neig, 0.0);
    r.modes.assign(static_cast<size_t>(P.n) * neig, 0.0);
    r.steps = steps;
    r.cause = block_lanczos(P, neig, &r.steps, 1e-10, threads, &r.nconv, r.lambda.data(),
                            r.modes.data(), &r.why);
    return r;
}

void expect_same_bits(const run_result &a, const run_result &b)
{
    EXPECT_EQ(a.cause, b.cause);
    ASSERT_EQ(a.nconv, b.nconv);
    EXPECT_EQ(a.steps, b.steps);
    EXPECT_EQ(a.why.sturm, b.why.sturm);
    EXPECT_EQ(std::memcmp(a.lambda.data(), b.lambda.data(), a.nconv * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(a.modes.data(), b.modes.data(), a.modes.size() * sizeof(double)), 0);
}

/* The same eigenvalues to 1e-10, the same unit-length modes up to their
 * sign, and the same Sturm count, which equals the pairs returned: σ lies
 * just above the last of them. */
TEST(SparseLanczos, SparsePencilGivesTheBandPencilsPairs)
{
    SKIP_WITHOUT_CHOLMOD();
    for (int32_t kind : {int32_t(mass_consistent), int32_t(mass_lumped)}) {
        SCOPED_TRACE(kind == mass_lumped ? "lumped mass" : "consistent mass");
        strip_pencils p(30, 6, kind);
        ASSERT_NE(p.factor, nullptr);
        const int32_t neig = 10;
        const run_result band = run(p.band(), neig);
        const run_result sparse = run(p.sparse(), neig);
        ASSERT_EQ(band.cause, solver_done);
        ASSERT_EQ(sparse.cause, solver_done);
        ASSERT_EQ(band.nconv, neig);
        ASSERT_EQ(sparse.nconv, neig);
        EXPECT_EQ(sparse.why.sturm_ok, 1);
        EXPECT_EQ(sparse.why.sturm, sparse.nconv);
        EXPECT_EQ(sparse.why.sturm, band.why.sturm);
        EXPECT_GT(sparse.why.sigma, sparse.lambda[neig - 1]);
        for (int32_t j = 0; j < neig; j++) {
            SCOPED_TRACE(testing::Message() << "pair " << j);
            EXPECT_NEAR(sparse.lambda[j], band.lambda[j], 1e-10 * band.lambda[j]);
            if (j > 0) {
                ASSERT_GT(band.lambda[j], band.lambda[j - 1] * (1 + 1e-6)) << "a double pair";
            }
            double dot = 0.0, length = 0.0;
            for (int32_t i = 0; i < p.n; i++) {
                dot += sparse.modes[static_cast<size_t>(i) * neig + j] *
                       band.modes[static_cast<size_t>(i) * neig + j];
                length += sparse.modes[static_cast<size_t>(i) * neig + j] *
                          sparse.modes[static_cast<size_t>(i) * neig + j];
            }
            EXPECT_NEAR(length, 1.0, 1e-12);
            const double sign = dot < 0.0 ? -1.0 : 1.0;
            double worst = 0.0;
            for (int32_t i = 0; i < p.n; i++)
                worst = std::fmax(worst,
                                  std::fabs(sign * sparse.modes[static_cast<size_t>(i) * neig + j] -
                                            band.modes[static_cast<size_t>(i) * neig + j]));
            EXPECT_LT(worst, 1e-7);
        }
    }
}

TEST(SparseLanczos, SameBitsForEveryThreadCount)
{
    SKIP_WITHOUT_CHOLMOD();
    strip_pencils p(60, 10, mass_consistent);
    ASSERT_NE(p.factor, nullptr);
    const run_result one = run(p.sparse(), 8, 1);
    ASSERT_EQ(one.cause, solver_done);
    ASSERT_EQ(one.nconv, 8);
    for (int32_t threads : {2, 3, 8}) {
        SCOPED_TRACE(testing::Message() << "threads " << threads);
        expect_same_bits(run(p.sparse(), 8, threads), one);
    }
}

/* A lumped M by its diagonal alone (sparse_pack_diagonal) gives the bits of
 * the same M in compressed columns, the Sturm count included. */
TEST(SparseLanczos, DiagonalMassByItsDiagonalGivesTheSameBits)
{
    SKIP_WITHOUT_CHOLMOD();
    strip_pencils full(20, 4, mass_lumped), packed(20, 4, mass_lumped);
    ASSERT_NE(full.factor, nullptr);
    ASSERT_NE(packed.factor, nullptr);
    ASSERT_EQ(sparse_pack_diagonal(&packed.a), 1);
    ASSERT_EQ(packed.a.m, nullptr);
    for (int32_t threads : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "threads " << threads);
        const run_result a = run(full.sparse(), 6, threads);
        ASSERT_EQ(a.cause, solver_done);
        ASSERT_EQ(a.nconv, 6);
        EXPECT_EQ(a.why.sturm_ok, 1);
        expect_same_bits(run(packed.sparse(), 6, threads), a);
    }
}

/* A negated diagonal at DOF r: the factorisation refuses K at r with
 * a negative pivot, and the call returns nothing; the numeric factor the
 * analysis holds after a sound call stays all it holds, and the sound K is
 * taken afterwards. */
TEST(SparseLanczos, RefusedKIsSolverRefusedWithTheRow)
{
    SKIP_WITHOUT_CHOLMOD();
    const int64_t before = alloc_live_count();
    {
        strip_pencils p(12, 3, mass_consistent);
        ASSERT_NE(p.factor, nullptr);
        const run_result sound = run(p.sparse(), 4);
        ASSERT_EQ(sound.cause, solver_done);
        ASSERT_EQ(sound.nconv, 4);
        for (int32_t r : {0, p.n / 2, p.n - 1}) {
            SCOPED_TRACE(testing::Message() << "row " << r);
            double &diagonal = p.a.k[p.a.colptr[r + 1] - 1];
            const double kept = diagonal;
            diagonal = -kept;
            const int64_t live = alloc_live_count();
            const run_result got = run(p.sparse(), 4);
            EXPECT_EQ(alloc_live_count(), live);
            diagonal = kept;
            EXPECT_EQ(got.cause, solver_refused);
            EXPECT_EQ(got.nconv, 0);
            EXPECT_EQ(got.why.refusal.row, r);
            EXPECT_LE(got.why.refusal.pivot, -kept * (1.0 - 1e-12));
            EXPECT_TRUE(std::isfinite(got.why.refusal.pivot));
            EXPECT_EQ(got.why.sturm, -1);
        }
        expect_same_bits(run(p.sparse(), 4), sound);
    }
    EXPECT_EQ(alloc_live_count(), before);
}

/* Every allocation of the call failing in turn (its block, LAPACK's work,
 * the numeric factor, the solves' work, the Sturm count's), each on a
 * fresh analysis, which holds none of them yet: the call is
 * solver_no_memory with nothing returned, the next call on the same
 * analysis gives the result of an untroubled one, and once the analysis is
 * released nothing is held. */
TEST(SparseLanczos, EveryMemoryFailureIsSolverNoMemory)
{
    SKIP_WITHOUT_CHOLMOD();
    strip_pencils p(8, 3, mass_consistent);
    ASSERT_NE(p.factor, nullptr);
    const run_result clean = run(p.sparse(), 4);
    ASSERT_EQ(clean.cause, solver_done);
    int met = 0;
    for (int k = 1;; k++) {
        SCOPED_TRACE(testing::Message() << "allocation " << k);
        sparse_factor_free(p.factor);
        p.factor = nullptr;
        const int64_t live = alloc_live_count();
        p.analyse_again();
        ASSERT_NE(p.factor, nullptr);
        alloc_fail_at(k);
        const run_result got = run(p.sparse(), 4);
        const bool hit = failure_reached(k);
        alloc_fail_at(0);
        if (hit) {
            met++;
            EXPECT_EQ(got.cause, solver_no_memory);
            EXPECT_EQ(got.nconv, 0);
            EXPECT_EQ(got.why.refusal.row, -1);
        }
        expect_same_bits(hit ? run(p.sparse(), 4) : got, clean);
        sparse_factor_free(p.factor);
        p.factor = nullptr;
        EXPECT_EQ(alloc_live_count(), live);
        if (!hit || HasFailure())
            break;
    }
    EXPECT_GT(met, 3);
    p.analyse_again();
    expect_same_bits(run(p.sparse(), 4), clean);
}

/* A factorisation long enough to ask the poll itself (every supernode
 * advances the meter): a yes there ends the call as interrupted, not as a
 * refusal of K. */
TEST(SparseLanczos, InterruptInTheFactorisationIsNoRefusal)
{
    SKIP_WITHOUT_CHOLMOD();
    strip_pencils p(100, 60, mass_consistent);
    ASSERT_NE(p.factor, nullptr);
    {
        /* The factorisation on its own asks more than once. */
        scripted_poll never(0);
        int64_t row = -1;
        double pivot = 0.0;
        ASSERT_EQ(sparse_factorise(p.factor, k_view(p.a), 1e-8, &row, &pivot), 1);
        ASSERT_GE(never.asked(), 2) << "too small a factorisation";
    }
    p.analyse_again();
    ASSERT_NE(p.factor, nullptr);
    const int64_t live = alloc_live_count();
    run_result got;
    int32_t asked = 0;
    {
        scripted_poll poll(1);
        got = run(p.sparse(), 3);
        asked = poll.asked();
    }
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(got.cause, solver_interrupted);
    EXPECT_EQ(got.why.refusal.row, -1);
    EXPECT_EQ(got.nconv, 0);
    EXPECT_EQ(interrupt_work_after_yes(), 0);
    EXPECT_EQ(alloc_live_count(), live);
}

/* The poll is asked after the factorisation, after every block step and
 * after the Sturm count: a yes at any of them ends the call with nothing,
 * the poll asked no more. */
TEST(SparseLanczos, InterruptEndsTheCallWithNothing)
{
    SKIP_WITHOUT_CHOLMOD();
    strip_pencils p(16, 4, mass_consistent);
    ASSERT_NE(p.factor, nullptr);
    int32_t questions = 0;
    run_result clean;
    {
        scripted_poll never(0);
        clean = run(p.sparse(), 5);
        ASSERT_EQ(clean.cause, solver_done);
        questions = never.asked();
        EXPECT_GE(questions, clean.steps + 2);
    }
    for (int32_t k : {1, 2, questions / 2, questions}) {
        SCOPED_TRACE(testing::Message() << "yes at question " << k << " of " << questions);
        const int64_t live = alloc_live_count();
        run_result got;
        int32_t asked = 0;
        {
            scripted_poll poll(k);
            got = run(p.sparse(), 5);
            asked = poll.asked();
        }
        EXPECT_EQ(asked, k);
        EXPECT_EQ(got.cause, solver_interrupted);
        EXPECT_EQ(got.nconv, 0);
        EXPECT_EQ(got.why.refusal.row, -1);
        EXPECT_EQ(alloc_live_count(), live);
    }
    expect_same_bits(run(p.sparse(), 5), clean);
}

} // namespace

namespace {

/* A free strip (three rigid-body modes in the plane) and a window of it:
 * the same pairs on both storages, the rigid ones first. */
TEST(SparseLanczos, FreeStripAndItsWindowsOnBothStorages)
{
    SKIP_WITHOUT_CHOLMOD();
    strip_pencils s(30, 3, mass_consistent, false);
    struct request_case {
        spectrum_request req;
        int32_t neig;
    } cases[] = {{{1, 0, 0.0, 0.0}, 10}, {{0, 1, 0.0, 0.0}, 12}, {{1, 1, 0.0, 0.0}, 12}};
    /* The window: from the fifth elastic eigenvalue to beyond the tenth. */
    std::vector<double> lambda(20), modes(static_cast<size_t>(s.n) * 20);
    spectrum_outcome why;
    int32_t steps = 10000, nconv = 0;
    ASSERT_EQ(spectrum_lanczos(s.band(), cases[0].req, 16, &steps, 1e-10, 1, &nconv,
                               lambda.data(), modes.data(), &why),
              solver_done);
    ASSERT_EQ(nconv, 16);
    EXPECT_EQ(why.rigid, 3);
    const double lo = 0.5 * (lambda[6] + lambda[7]), hi = 0.5 * (lambda[13] + lambda[14]);
    cases[1].req.lo = cases[2].req.lo = lo;
    cases[1].req.hi = cases[2].req.hi = hi;
    for (const request_case &c : cases) {
        spectrum_outcome wb, ws;
        std::vector<double> lb(c.neig), ls(c.neig), mb(static_cast<size_t>(s.n) * c.neig),
            ms(mb.size());
        int32_t nb = 0, ns = 0, sb = 10000, ss = 10000;
        ASSERT_EQ(spectrum_lanczos(s.band(), c.req, c.neig, &sb, 1e-10, 1, &nb, lb.data(),
                                   mb.data(), &wb),
                  solver_done);
        ASSERT_EQ(spectrum_lanczos(s.sparse(), c.req, c.neig, &ss, 1e-10, 1, &ns, ls.data(),
                                   ms.data(), &ws),
                  solver_done);
        const int32_t expect = c.req.windowed ? 7 : c.neig;
        ASSERT_EQ(nb, expect);
        ASSERT_EQ(ns, expect);
        EXPECT_EQ(ws.rigid, wb.rigid);
        EXPECT_EQ(ws.count_lo, wb.count_lo);
        EXPECT_EQ(ws.count_hi, wb.count_hi);
        EXPECT_EQ(ws.run.sturm_ok, 1);
        const int32_t offset = c.req.windowed ? 7 : 0;
        for (int32_t j = 0; j < expect; j++) {
            const double scale = lambda[offset + j] > 1.0 ? lambda[offset + j] : 1.0;
            EXPECT_NEAR(ls[j], lambda[offset + j], 1e-9 * scale) << j;
            EXPECT_NEAR(lb[j], lambda[offset + j], 1e-9 * scale) << j;
        }
    }
}

} // namespace
