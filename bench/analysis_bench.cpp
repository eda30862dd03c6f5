/* Benchmarks of whole analyses: a cantilever beam and a plate of
 * triangles, assembly and solution, with the solver on 1, 2 and 8 threads.
 * The solver's kernels alone are timed by solver_bench. */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "analysis/analysis.h"
#include "base/base.h"

using namespace torvak;

namespace {

// Takes the report text and drops it. Each benchmark installs it before its timed loop and passes
// nullptr back afterwards.
void silent(const char *) {}

/* Cantilever of nel type-10015 beam elements, neig eigenpairs; range(1)
 * threads. */
void BM_CantileverAnalysis(benchmark::State &state)
{
    // nel elements in a row need nel + 1 nodes, with two unknowns each: nel = 20 gives 21 nodes
    // and 42 unknowns.
    int32_t nel = static_cast<int32_t>(state.range(0)), neig = 4, nnode = nel + 1;
    analysis_options options = analysis_defaults;
    options.threads = static_cast<int32_t>(state.range(1));
    std::vector<double> xy(nnode), ep(2 * nel), mk(2 * nnode, 0.0), sc(2 * nnode, 0.0);
    std::vector<int32_t> km(2 * nel), eltype(5 * nel, 0), codes(nnode, 0);
    // The spacing 1/nel keeps the beam's length at 1 for either mesh, so a larger nel refines the
    // same beam.
    for (int32_t i = 0; i < nnode; i++)
        xy[i] = i * (1.0 / nel);
    // Node numbers in km start at 1, while the arrays are indexed from 0: element 0 joins nodes 1
    // and 2, the last one nodes nel and nel + 1.
    for (int32_t e = 0; e < nel; e++) {
        km[2 * e] = e + 1;
        km[2 * e + 1] = e + 2;
        ep[2 * e] = 1.0;
        ep[2 * e + 1] = 1.0;
    }
    // The digits of a code name the held unknowns of the node: 12 holds both the first and the
    // second, which clamps this end.
    codes[0] = 12;
    std::vector<double> lambda(neig), modes(static_cast<size_t>(2) * nnode * neig);
    set_report_writer(silent);
    // The model is built once, outside the loop, so only the analysis itself is timed.
    for (auto _ : state)
        benchmark::DoNotOptimize(eigen_analysis(neig,
                                                model_view{1, 2, 2, 2, nel, nnode, xy.data(),
                                                           km.data(), eltype.data(), ep.data(),
                                                           mk.data(), codes.data(), sc.data()},
                                                lambda.data(), modes.data(), &options));
    set_report_writer(nullptr);
}
// Two sizes times three thread counts give six runs. Wall time is needed because the CPU time
// measured by default is the calling thread's and would miss work done by others.
BENCHMARK(BM_CantileverAnalysis)
    ->ArgsProduct({{20, 200}, {1, 2, 8}})
    ->ArgNames({"nel", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

/* Chain of nel plane-frame members (type 20) along x with uy held at every
 * node and node 1 clamped, a mass on every ux: one support per node, which
 * the elimination of the supports must cost in proportion to n·hbw, not to
 * the number of supports times n·hbw. */
void BM_FrameChainAnalysis(benchmark::State &state)
{
    int32_t nel = static_cast<int32_t>(state.range(0)), nnode = nel + 1;
    std::vector<double> xy(2 * static_cast<size_t>(nnode), 0.0),
        ep(4 * static_cast<size_t>(nel));
    std::vector<double> mk(3 * static_cast<size_t>(nnode), 0.0),
        sc(3 * static_cast<size_t>(nnode), 0.0);
    std::vector<int32_t> km(2 * static_cast<size_t>(nel)),
        eltype(5 * static_cast<size_t>(nel), 0);
    // With node 1 raised to 123 below, nel + 3 unknowns are held: 10003 for nel = 10000.
    std::vector<int32_t> codes(nnode, 2);
    codes[0] = 123;
    // Only x and the first of the three masses per node are set; the y coordinates and the other
    // masses stay zero.
    for (int32_t i = 0; i < nnode; i++) {
        xy[2 * i] = i;
        mk[3 * i] = 10.0;
    }
    for (int32_t e = 0; e < nel; e++) {
        km[2 * e] = e + 1;
        km[2 * e + 1] = e + 2;
        ep[4 * e] = 2e8;
        ep[4 * e + 1] = 1e6;
    }
    std::vector<double> lambda(1), modes(3 * static_cast<size_t>(nnode));
    set_report_writer(silent);
    // No options are passed here, so the thread count is not varied.
    for (auto _ : state)
        benchmark::DoNotOptimize(eigen_analysis(1,
                                                model_view{2, 3, 2, 4, nel, nnode, xy.data(),
                                                           km.data(), eltype.data(), ep.data(),
                                                           mk.data(), codes.data(), sc.data()},
                                                lambda.data(), modes.data()));
    set_report_writer(nullptr);
}
// nel doubles at each step while the bandwidth stays the same: cost proportional to n·hbw about
// doubles, whereas a further factor for the supports would quadruple it.
BENCHMARK(BM_FrameChainAnalysis)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->ArgName("nel")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

/* Square plate of nx × nx CST pairs with nodal masses, clamped on one edge;
 * range(1) threads. */
void BM_PlateAnalysis(benchmark::State &state)
{
    int32_t nx = static_cast<int32_t>(state.range(0)), neig = 4;
    analysis_options options = analysis_defaults;
    options.threads = static_cast<int32_t>(state.range(1));
    // nx = 10 gives 121 nodes and 200 triangles.
    int32_t nnode = (nx + 1) * (nx + 1), nel = 2 * nx * nx;
    std::vector<double> xy(2 * nnode), ep(3 * nel), mk(2 * nnode, 1.0), sc(2 * nnode, 0.0);
    std::vector<int32_t> km(3 * nel), eltype(5 * nel, 0), codes(nnode, 0);
    // Nodes are numbered along x first, then row by row.
    for (int32_t j = 0; j <= nx; j++)
        for (int32_t i = 0; i <= nx; i++) {
            xy[2 * (j * (nx + 1) + i)] = i;
            xy[2 * (j * (nx + 1) + i) + 1] = j;
        }
    int32_t e = 0;
    for (int32_t j = 0; j < nx; j++)
        for (int32_t i = 0; i < nx; i++) {
            // One-based corners of a cell: with nx = 10 the first cell has a = 1, b = 2, c = 12, d
            // = 13, split along a–d into 1, 2, 13 and 1, 13, 12, both counter-clockwise.
            int32_t a = j * (nx + 1) + i + 1, b = a + 1, c = a + nx + 1, d = c + 1;
            int32_t tri[2][3] = {{a, b, d}, {a, d, c}};
            for (auto &t : tri) {
                for (int k = 0; k < 3; k++)
                    km[3 * e + k] = t[k];
                ep[3 * e] = 0.1;
                ep[3 * e + 1] = 210e9;
                ep[3 * e + 2] = 0.3;
                // e runs on across all cells and ends at nel, so km and ep are filled exactly.
                e++;
            }
        }
    // Clamps the first node of each row, the edge x = 0; codes is indexed from 0, unlike the node
    // numbers in km.
    for (int32_t j = 0; j <= nx; j++)
        codes[j * (nx + 1)] = 12;
    std::vector<double> lambda(neig), modes(static_cast<size_t>(2) * nnode * neig);
    set_report_writer(silent);
    for (auto _ : state)
        benchmark::DoNotOptimize(eigen_analysis(neig,
                                                model_view{2, 2, 3, 3, nel, nnode, xy.data(),
                                                           km.data(), eltype.data(), ep.data(),
                                                           mk.data(), codes.data(), sc.data()},
                                                lambda.data(), modes.data(), &options));
    set_report_writer(nullptr);
}
BENCHMARK(BM_PlateAnalysis)
    ->ArgsProduct({{10, 30}, {1, 2, 8}})
    ->ArgNames({"nx", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

// The BENCHMARK lines register their cases during static initialisation, before this main runs
// them.
BENCHMARK_MAIN();
