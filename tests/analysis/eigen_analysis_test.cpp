#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "base/base.h"
#include "support/capture.h"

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
        return eigen_analysis(neig, 2, 2, 2, 1, 1, 2, xy.data(), km.data(), eltype.data(),
                              ep.data(), codes.data(), mk.data(), sc.data(), lambda.data(),
                              modes.data());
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
