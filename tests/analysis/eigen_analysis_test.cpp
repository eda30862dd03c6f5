#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "band/band.h"
#include "base/base.h"
#include "eigen/eigen.h"
#include "support/capture.h"
#include "support/scripted_poll.h"

using namespace torvak;

namespace {

/* One plane truss bar (0,0)-(L,0), node 1 fixed, node 2 free in x only,
 * mass m on ux of node 2. */
struct single_bar {
    double L = 2.0, EA = 8.0, m = 0.5;
    std::vector<double> xy{0.0, 0.0, L, 0.0};
    std::vector<int32_t> km{1, 2};
    std::vector<int32_t> eltype = std::vector<int32_t>(5, 0);
    std::vector<double> ep{EA};
    std::vector<int32_t> codes{12, 2};
    std::vector<double> mk{0.0, 0.0, m, 0.0};
    std::vector<double> sc = std::vector<double>(4, 0.0);
    std::vector<double> lambda = std::vector<double>(1, -1.0);
    std::vector<double> modes = std::vector<double>(4, -1.0);

    int32_t run(int32_t neig = 1)
    {
        lambda.assign(neig > 0 ? neig : 1, -1.0);
        modes.assign(4 * (neig > 0 ? neig : 1), -1.0);
        return eigen_analysis(neig, model_view{2, 2, 2, 1, 1, 2, xy.data(), km.data(), eltype.data(),
            ep.data(), mk.data(), codes.data(), sc.data()}, lambda.data(), modes.data());
    }
};

/* Number of report lines: sizes 4, assembly begins 1, assembly done 2,
 * solution begins 1, solution done 3. */
int lines_of(const std::string &s)
{
    int n = 0;
    for (char c : s)
        n += c == '\n';
    return n;
}

TEST(EigenAnalysis, SingleBarGivesAxialFrequencyAndMode)
{
    single_bar bar;
    report_capture cap;
    int64_t live = alloc_live_count();
    ASSERT_EQ(bar.run(), 1);
    EXPECT_NEAR(bar.lambda[0], bar.EA / (bar.L * bar.m), 1e-12);
    EXPECT_EQ(bar.modes, (std::vector<double>{0.0, 0.0, 1.0, 0.0}));
    EXPECT_EQ(run_stats.n, 4);
    EXPECT_EQ(run_stats.hbw, 4);
    EXPECT_GT(run_stats.iterations, 1);
    EXPECT_EQ(alloc_live_count(), live);
    EXPECT_EQ(lines_of(cap.str()), 11);
    EXPECT_EQ(cap.str().rfind("Matrizen des Allgemeinen symmetrischen Eigenwertptoblems:\n"
                              "Zeilen/Spalten-Anzahl    n =     4\n"
                              "Halbe Bandweite:       hbw =     4\n\n",
                              0),
              0u);
}

TEST(EigenAnalysis, SpringsAndNodalMassesEnterTheDiagonals)
{
    /* No support on ux of node 2 but a spring there: K gets EA/L + s. */
    single_bar bar;
    bar.sc[2] = 6.0;
    report_capture cap;
    ASSERT_EQ(bar.run(), 1);
    EXPECT_NEAR(bar.lambda[0], (bar.EA / bar.L + 6.0) / bar.m, 1e-12);
}

struct failure_case {
    const char *name;
    int fail_at;  /* allocation that fails, 0 for none */
    bool mechanism;
    int report_lines; /* lines printed before the analysis stopped */
    int32_t event;    /* second number of the (400, x) event */
};

TEST(EigenAnalysis, EveryFailureReleasesAndCutsTheReport)
{
    const failure_case cases[] = {
        {"K not obtained", 1, false, 4, 401},
        {"M not obtained", 2, false, 4, 401},
        {"element buffers not obtained", 3, false, 5, 402},
        {"factor copy not obtained", 5, false, 8, 403},
        {"work array not obtained", 6, false, 8, 403},
        {"mechanism refused by the factorisation", 0, true, 8, 403},
    };
    for (const failure_case &c : cases) {
        single_bar bar;
        if (c.mechanism)
            bar.codes = {0, 0};
        int64_t live = alloc_live_count();
        report_capture cap;
        notify_capture events;
        alloc_fail_at(c.fail_at);
        EXPECT_EQ(bar.run(), 0) << c.name;
        alloc_fail_at(0);
        EXPECT_EQ(alloc_live_count(), live) << c.name;
        EXPECT_EQ(lines_of(cap.str()), c.report_lines) << c.name;
        ASSERT_FALSE(events.list().empty()) << c.name;
        EXPECT_EQ(events.list().back(), (notify_event{400, c.event, 0})) << c.name;
    }
}

TEST(EigenAnalysis, EveryDofSupportedGivesNoEigenpairs)
{
    single_bar bar;
    bar.codes = {12, 12};
    report_capture cap;
    EXPECT_EQ(bar.run(), 0);
    EXPECT_EQ(lines_of(cap.str()), 8);
}

TEST(EigenAnalysis, NoWantedEigenpairsGivesZero)
{
    single_bar bar;
    report_capture cap;
    EXPECT_EQ(bar.run(0), 0);
}

TEST(EigenAnalysis, IterationLimitIsRestoredForEveryCall)
{
    single_bar bar;
    report_capture cap;
    ASSERT_EQ(bar.run(), 1);
    int32_t first = run_stats.iterations;
    std::vector<double> first_lambda = bar.lambda;
    ASSERT_EQ(bar.run(), 1);
    EXPECT_EQ(run_stats.iterations, first);
    EXPECT_EQ(bar.lambda, first_lambda);
}

} // namespace

namespace {

/* A model and one analysis of it with options and info. */
struct model_run {
    int32_t ncoor, ndof, nenode, nepar, nelem, nnode;
    std::vector<double> xy;
    std::vector<int32_t> km, eltype;
    std::vector<double> ep;
    std::vector<int32_t> codes;
    std::vector<double> mk, sc;
    std::vector<double> lambda, modes;

    int32_t n() const { return nnode * ndof; }
    int32_t run(int32_t neig, const analysis_options *options, analysis_info *info)
    {
        eltype.assign(static_cast<size_t>(nelem) * 5 + 1, 0);
        lambda.assign(neig > 0 ? neig : 1, -1.0);
        modes.assign(static_cast<size_t>(n()) * (neig > 0 ? neig : 1), -1.0);
        report_capture cap;
        return eigen_analysis(neig, model_view{ncoor, ndof, nenode, nepar, nelem, nnode, xy.data(),
            km.data(), eltype.data(), ep.data(), mk.data(), codes.data(), sc.data()}, lambda.data(),
            modes.data(), options, info);
    }
};

/* Cantilever of nelem beams with consistent mass (10015) on x = 0 … 3,
 * clamped at node 1. Node 1 carries a spring and a nodal mass on its
 * supported deflection, the tip a spring and a mass on its deflection. */
model_run cantilever(int32_t nelem)
{
    model_run m{1, 2, 2, 2, nelem, nelem + 1, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    for (int32_t k = 0; k <= nelem; k++)
        m.xy.push_back(3.0 * k / nelem);
    for (int32_t e = 1; e <= nelem; e++) {
        m.km.insert(m.km.end(), {e, e + 1});
        m.ep.insert(m.ep.end(), {2.0 + 0.1 * e, 0.5});
    }
    m.codes.assign(m.nnode, 0);
    m.codes[0] = 12;
    m.mk.assign(m.n(), 0.0);
    m.sc.assign(m.n(), 0.0);
    m.mk[0] = 0.3;
    m.sc[0] = 50.0;
    m.mk[m.n() - 2] = 0.2;
    m.sc[m.n() - 2] = 3.0;
    return m;
}

/* Plane truss of two bars along x on nodes 1, 2, 3; node 1 fixed, node 3
 * held in y. Node 2 has no stiffness in y but a spring of −5 there: row 1
 * of the reduced K (global DOF 3, node 2 DOF 2) has the pivot −5, being
 * uncoupled from row 0. */
model_run truss_with_negative_spring()
{
    model_run m{2, 2, 2, 1, 2, 3, {0, 0, 1, 0, 2, 0}, {1, 2, 2, 3}, {}, {10.0, 12.0},
                {12, 0, 2}, {}, {}, {}, {}};
    m.mk = {0, 0, 1, 1, 1, 0};
    m.sc = {0, 0, 0, -5.0, 0, 0};
    return m;
}

/* What the keep hook was given. */
struct kept_matrices {
    int32_t calls = 0, n = 0, hbw = 0, answer = 1;
    std::vector<double> K, M;
};

int32_t keep_copy(void *context, const double *K, const double *M, int32_t n, int32_t hbw)
{
    kept_matrices *k = static_cast<kept_matrices *>(context);
    k->calls++;
    k->n = n;
    k->hbw = hbw;
    k->K.assign(K, K + static_cast<size_t>(n) * hbw);
    k->M.assign(M, M + static_cast<size_t>(n) * hbw);
    return k->answer;
}

/* info filled with values that every analysis must overwrite. */
analysis_info stale_info()
{
    analysis_info info = {};
    info.status = 77;
    info.nred = info.hbw = info.passes = 77;
    info.assembly_seconds = info.supports_seconds = info.solve_seconds = -1.0;
    info.refused_row = 77;
    info.pivot = 77.0;
    return info;
}

struct status_case {
    const char *name;
    model_run model;
    int32_t neig;
    analysis_options options;
    int fail_at;      /* allocation that fails, 0 for none */
    int32_t poll_yes; /* poll question that says yes, 0 for none */
    int32_t status;
    bool assembled; /* the assembly finished */
    bool solved;    /* the solver finished */
};

model_run with(model_run m, void (*change)(model_run &))
{
    change(m);
    return m;
}

/* The lowest eigenvalue of a model by the default solver. */
double lambda_of(model_run m)
{
    return m.run(1, nullptr, nullptr) == 1 ? m.lambda[0] : NAN;
}

} // namespace

TEST(EigenAnalysisInfo, StatusOfEachWayOut)
{
    const analysis_options one_pass_limit = {0, eigen_tolerance, 1, 0, method_inverse};
    const status_case cases[] = {
        {"converged", cantilever(6), 2, analysis_defaults, 0, 0, status_converged, true, true},
        {"pass limit", cantilever(6), 3, one_pass_limit, 0, 0, status_pass_limit, true, true},
        {"every DOF supported",
         with(cantilever(6), [](model_run &m) { m.codes.assign(m.nnode, 12); }), 2,
         analysis_defaults, 0, 0, status_no_free_dof, true, false},
        {"not positive definite", truss_with_negative_spring(), 1, analysis_defaults, 0, 0,
         status_not_positive_definite, true, false},
        {"no memory for K", cantilever(6), 2, analysis_defaults, 1, 0, status_no_memory, false, false},
        {"no memory for M", cantilever(6), 2, analysis_defaults, 2, 0, status_no_memory, false, false},
        {"no element stiffness buffer", cantilever(6), 2, analysis_defaults, 3, 0,
         status_assembly_failed, false, false},
        {"no element mass buffer", cantilever(6), 2, analysis_defaults, 4, 0,
         status_assembly_failed, false, false},
        {"no memory for the factor copy", cantilever(6), 2, analysis_defaults, 5, 0,
         status_no_memory, true, false},
        {"no memory for the solver's work", cantilever(6), 2, analysis_defaults, 6, 0,
         status_no_memory, true, false},
        {"no mass at the free DOFs",
         with(cantilever(6),
              [](model_run &m) {
                  m.mk.assign(m.n(), 0.0);
                  for (size_t e = 1; e < m.ep.size(); e += 2)
                      m.ep[e] = 0.0;
              }),
         2, analysis_defaults, 0, 0, status_vectors_lost, true, false},
        {"no vectors wanted", cantilever(6), 0, analysis_defaults, 0, 0, status_no_vectors, true,
         false},
        {"interrupted in the solver", cantilever(6), 2, analysis_defaults, 0, 1,
         status_interrupted, true, false},
        {"interrupted in the assembly", cantilever(assembly_poll + 10), 2, analysis_defaults, 0,
         1, status_interrupted, false, false},
    };
    for (const status_case &c : cases) {
        SCOPED_TRACE(c.name);
        model_run m = c.model;
        const int64_t live = alloc_live_count();
        analysis_info info = stale_info();
        run_stats.assembly_seconds = run_stats.solve_seconds = -1.0;
        int32_t nconv = 0;
        double call_seconds = 0.0;
        {
            scripted_poll poll(c.poll_yes);
            alloc_fail_at(c.fail_at);
            const double start = wall_seconds();
            nconv = m.run(c.neig, &c.options, &info);
            call_seconds = wall_seconds() - start;
            alloc_fail_at(0);
        }
        EXPECT_EQ(alloc_live_count(), live);
        EXPECT_EQ(info.status, c.status);
        EXPECT_EQ(info.nred, free_dof_count(m.codes.data(), m.nnode, m.ndof));
        EXPECT_EQ(info.hbw, 2 * m.ndof);
        /* wall seconds, within the call's, 0 for a phase not reached (the
         * supports are removed when the assembly has finished, unless the
         * keep hook fails first: no case here has one) */
        EXPECT_GE(info.assembly_seconds, 0.0);
        EXPECT_LE(info.assembly_seconds + info.supports_seconds + info.solve_seconds,
                  call_seconds);
        if (!c.assembled) {
            EXPECT_EQ(info.assembly_seconds, 0.0);
            EXPECT_EQ(info.supports_seconds, 0.0);
        }
        EXPECT_GE(info.supports_seconds, 0.0);
        if (c.solved) {
            if (c.status == status_converged)
                EXPECT_EQ(nconv, c.neig);
            else
                EXPECT_LT(nconv, c.neig);
            EXPECT_EQ(info.passes, run_stats.iterations);
            EXPECT_EQ(info.passes < 0, c.status == status_pass_limit);
            EXPECT_GE(info.solve_seconds, 0.0);
        } else {
            EXPECT_EQ(nconv, 0);
            EXPECT_EQ(info.passes, 0);
            EXPECT_EQ(info.solve_seconds, 0.0);
        }
        if (c.status == status_not_positive_definite) {
            EXPECT_EQ(info.refused_row, 1);
            EXPECT_EQ(free_dof(m.codes.data(), m.nnode, m.ndof, info.refused_row), 3);
            EXPECT_EQ(info.pivot, -5.0);
        } else {
            EXPECT_EQ(info.refused_row, -1);
            EXPECT_EQ(info.pivot, 0.0);
        }
    }
}

namespace {

/* K and M of the model assembled by the band layer directly: nodal masses,
 * elements, springs, at full order. */
void assemble_directly(model_run &m, std::vector<double> &K, std::vector<double> &M,
                       int32_t *hbw)
{
    int32_t n = 0;
    m.eltype.assign(static_cast<size_t>(m.nelem) * 5 + 1, 0);
    *hbw = half_bandwidth(m.km.data(), m.eltype.data(), m.nelem, m.nenode, m.ndof, m.nnode, &n);
    K.assign(static_cast<size_t>(n) * *hbw, 0.0);
    M.assign(K.size(), 0.0);
    for (int32_t i = 0; i < n; i++)
        M[static_cast<size_t>(i) * *hbw] = m.mk[i];
    ASSERT_EQ(assemble_km(K.data(), M.data(), n, *hbw, m.nelem, m.nnode, m.ncoor, m.ndof,
                          m.nenode, m.nepar, m.xy.data(), m.km.data(), m.eltype.data(),
                          m.ep.data()),
              1);
    add_springs(K.data(), *hbw, m.sc.data(), m.nnode, m.ndof);
}

} // namespace

TEST(EigenAnalysisInfo, KeepHookGetsKAndMBeforeTheSupports)
{
    model_run m = cantilever(6);
    std::vector<double> K, M;
    int32_t hbw = 0;
    assemble_directly(m, K, M, &hbw);
    /* The supported DOF 0 holds its spring and its nodal mass. */
    ASSERT_GT(K[0], 50.0);
    ASSERT_GT(M[0], 0.3);

    kept_matrices kept;
    analysis_info info = stale_info();
    info.keep = keep_copy;
    info.keep_context = &kept;
    info.residual = nullptr;
    ASSERT_EQ(m.run(2, nullptr, &info), 2);
    EXPECT_EQ(kept.calls, 1);
    EXPECT_EQ(kept.n, m.n());
    EXPECT_EQ(kept.hbw, hbw);
    EXPECT_EQ(kept.K, K);
    EXPECT_EQ(kept.M, M);
}

TEST(EigenAnalysisInfo, KeepHookThatFailsEndsWithoutMemory)
{
    model_run m = cantilever(6);
    kept_matrices kept;
    kept.answer = 0;
    analysis_info info = stale_info();
    info.keep = keep_copy;
    info.keep_context = &kept;
    info.residual = nullptr;
    const int64_t live = alloc_live_count();
    EXPECT_EQ(m.run(2, nullptr, &info), 0);
    EXPECT_EQ(kept.calls, 1);
    EXPECT_EQ(info.status, status_no_memory);
    EXPECT_EQ(info.passes, 0);
    EXPECT_EQ(alloc_live_count(), live);
}

/* The backward errors are those of the returned pairs in the reduced
 * system, and NaN when their work array cannot be obtained. */
TEST(EigenAnalysisInfo, ResidualsOfTheReducedPairs)
{
    model_run m = cantilever(6);
    kept_matrices kept;
    std::vector<double> residual(3, -1.0);
    analysis_info info = stale_info();
    info.keep = keep_copy;
    info.keep_context = &kept;
    info.residual = residual.data();
    const int32_t nconv = m.run(3, nullptr, &info);
    ASSERT_EQ(nconv, 3);

    const int32_t nred = apply_supports(kept.K.data(), kept.M.data(), kept.hbw, m.codes.data(),
                                        m.nnode, m.ndof);
    std::vector<double> reduced(static_cast<size_t>(nred) * nconv);
    for (int32_t r = 0; r < nred; r++)
        for (int32_t k = 0; k < nconv; k++)
            reduced[r * nconv + k] = m.modes[free_dof(m.codes.data(), m.nnode, m.ndof, r) * nconv + k];
    std::vector<double> want(nconv), work(2 * nred);
    pair_residuals(kept.K.data(), kept.M.data(), nred, kept.hbw, kept.hbw, reduced.data(), nconv,
                   m.lambda.data(), nconv, want.data(), work.data());
    for (int32_t k = 0; k < nconv; k++) {
        EXPECT_EQ(residual[k], want[k]) << k;
        EXPECT_LT(residual[k], 1e-4) << k; /* about √tol */
    }

    /* Allocation 7 is the work of the residual test that every pair passes
     * before it is returned, after K, M, the two element buffers and the
     * solver's two arrays: without it no pair is returned. With mass
     * normalisation the residuals of info are measured anew (allocation 8),
     * on the scaled vectors; without that work they are NaN. */
    info = stale_info();
    info.residual = residual.data();
    alloc_fail_at(7);
    EXPECT_EQ(m.run(3, nullptr, &info), 0);
    alloc_fail_at(0);
    EXPECT_EQ(info.status, status_no_memory);
    const analysis_options mass = {0, eigen_tolerance, max_iterations, 1, method_inverse};
    info = stale_info();
    info.residual = residual.data();
    alloc_fail_at(8);
    EXPECT_EQ(m.run(3, &mass, &info), 3);
    alloc_fail_at(0);
    EXPECT_EQ(info.status, status_converged);
    for (int32_t k = 0; k < 3; k++)
        EXPECT_TRUE(std::isnan(residual[k])) << k;
}

/* With nodal masses only (mu = 0) the cantilever's M is diagonal with one
 * mass on a free DOF: one finite eigenvalue. Each solver runs with one
 * vector, so neig 3 gives the bits of neig 1. Masses of 1e-20 on two more
 * free DOFs count as mass, but inverse iteration cannot resolve their
 * pairs: they fail the residual test and are not returned; with a bound
 * below rounding (tolerance 1e-40) no pair passes at all. */
TEST(EigenAnalysisInfo, MassCountAndResidualTestBoundThePairs)
{
    model_run m = cantilever(6);
    for (int32_t e = 0; e < m.nelem; e++)
        m.ep[2 * e + 1] = 0.0;
    for (int32_t method : {int32_t(method_inverse), int32_t(method_lanczos)}) {
        SCOPED_TRACE(method);
        const analysis_options opt = {0, eigen_tolerance, max_iterations, 0, method};
        analysis_info one = stale_info(), three = stale_info();
        ASSERT_EQ(m.run(1, &opt, &one), 1);
        const std::vector<double> lambda = m.lambda, modes = m.modes;
        ASSERT_EQ(m.run(3, &opt, &three), 1);
        EXPECT_EQ(three.nmass, 1);
        EXPECT_EQ(three.rejected, 0);
        EXPECT_EQ(three.status, status_converged);
        EXPECT_EQ(std::memcmp(&m.lambda[0], &lambda[0], sizeof(double)), 0);
        EXPECT_EQ(std::memcmp(m.modes.data(), modes.data(), m.n() * sizeof(double)), 0);
    }

    model_run tiny = m;
    tiny.mk[4] = 1e-20;
    tiny.mk[8] = 1e-20;
    analysis_info info = stale_info();
    std::vector<double> residual(3, -1.0);
    info.residual = residual.data();
    const int32_t nconv = tiny.run(3, nullptr, &info);
    EXPECT_EQ(info.nmass, 3);
    EXPECT_GE(info.rejected, 1);
    EXPECT_EQ(nconv + info.rejected, 3);
    EXPECT_EQ(info.status, status_converged);
    EXPECT_EQ(info.residual_limit, 1e-4);
    ASSERT_GE(nconv, 1);
    for (int32_t k = 0; k < nconv; k++)
        EXPECT_LE(residual[k], 1e-4) << k;
    EXPECT_NEAR(tiny.lambda[0], lambda_of(m), 1e-8 * lambda_of(m));

    const analysis_options below_rounding = {0, 1e-40, 200, 0, method_inverse};
    info = stale_info();
    EXPECT_EQ(m.run(1, &below_rounding, &info), 0);
    EXPECT_EQ(info.status, status_rejected);
    EXPECT_EQ(info.rejected, 1);
}

TEST(EigenAnalysisInfo, ToleranceAndPassLimitSteerTheIteration)
{
    model_run m = cantilever(6);
    analysis_info strict = stale_info(), loose = stale_info(), limited = stale_info();
    const analysis_options loose_tolerance = {0, 1e-3, max_iterations, 0, method_inverse};
    ASSERT_EQ(m.run(2, nullptr, &strict), 2);
    const std::vector<double> strict_lambda = m.lambda;
    ASSERT_EQ(m.run(2, &loose_tolerance, &loose), 2);
    EXPECT_EQ(strict.status, status_converged);
    EXPECT_EQ(loose.status, status_converged);
    EXPECT_LT(loose.passes, strict.passes);
    for (int32_t k = 0; k < 2; k++)
        EXPECT_NEAR(m.lambda[k], strict_lambda[k], 1e-2 * strict_lambda[k]) << k;

    /* The limit counts the passes after which the run may still go on: a
     * run that needs P passes converges with the limit P − 1 and stops after
     * P − 1 passes with the limit P − 2. */
    const analysis_options just_enough = {0, eigen_tolerance, strict.passes - 1, 0, method_inverse};
    ASSERT_EQ(m.run(2, &just_enough, &limited), 2);
    EXPECT_EQ(limited.status, status_converged);
    EXPECT_EQ(limited.passes, strict.passes);
    const analysis_options too_few = {0, eigen_tolerance, strict.passes - 2, 0, method_inverse};
    m.run(2, &too_few, &limited);
    EXPECT_EQ(limited.status, status_pass_limit);
    EXPECT_EQ(limited.passes, -(strict.passes - 1));
}

TEST(EigenAnalysisInfo, MassNormalisedModesHaveUnitMassNorm)
{
    model_run m = cantilever(6);
    kept_matrices kept;
    analysis_info info = stale_info();
    info.keep = keep_copy;
    info.keep_context = &kept;
    const analysis_options by_mass = {0, eigen_tolerance, max_iterations, 1, method_inverse};
    ASSERT_EQ(m.run(3, nullptr, nullptr), 3);
    const std::vector<double> unit_lambda = m.lambda, unit_modes = m.modes;
    ASSERT_EQ(m.run(3, &by_mass, &info), 3);
    EXPECT_EQ(m.lambda, unit_lambda);

    const int32_t n = m.n(), w = kept.hbw;
    for (int32_t k = 0; k < 3; k++) {
        SCOPED_TRACE(k);
        /* xᵀ·M·x with the full M: the supported rows of x are zero. */
        double q = 0.0, length = 0.0;
        for (int32_t i = 0; i < n; i++)
            for (int32_t j = 0; j < n; j++) {
                const int32_t lo = std::min(i, j), d = std::abs(i - j);
                if (d < w)
                    q += m.modes[i * 3 + k] * kept.M[static_cast<size_t>(lo) * w + d] *
                         m.modes[j * 3 + k];
            }
        for (int32_t i = 0; i < n; i++)
            length += m.modes[i * 3 + k] * m.modes[i * 3 + k];
        EXPECT_NEAR(q, 1.0, 1e-13);
        EXPECT_GT(std::fabs(length - 1.0), 1e-3); /* not the unit-length modes */
        /* The same direction and sign as the unit-length mode. */
        const double scale = std::sqrt(length);
        for (int32_t i = 0; i < n; i++)
            EXPECT_NEAR(m.modes[i * 3 + k], scale * unit_modes[i * 3 + k], 1e-12 * scale) << i;
    }
}

TEST(EigenAnalysisInfo, DefaultOptionsAndThreadCountsGiveTheSameBits)
{
    model_run m = cantilever(8);
    ASSERT_EQ(m.run(3, nullptr, nullptr), 3);
    const std::vector<double> lambda = m.lambda, modes = m.modes;
    const int32_t passes = run_stats.iterations;
    analysis_options options[] = {analysis_defaults, analysis_defaults, analysis_defaults,
                                  analysis_defaults};
    options[1].threads = 1;
    options[2].threads = 2;
    options[3].threads = 3;
    for (const analysis_options &o : options) {
        SCOPED_TRACE(o.threads);
        analysis_info info = stale_info();
        ASSERT_EQ(m.run(3, &o, &info), 3);
        EXPECT_EQ(info.passes, passes);
        EXPECT_EQ(std::memcmp(m.lambda.data(), lambda.data(), lambda.size() * sizeof(double)), 0);
        EXPECT_EQ(std::memcmp(m.modes.data(), modes.data(), modes.size() * sizeof(double)), 0);
    }
}
