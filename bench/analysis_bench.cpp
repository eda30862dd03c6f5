/* Benchmarks of the phases that dominate a call: band Cholesky, block
 * substitution and the whole analysis of a beam and a plate model. */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "analysis/analysis.h"
#include "base/base.h"
#include "eigen/eigen.h"

namespace {

void silent(const char *) {}

/* Band matrix of a chain: 4 on the diagonal, −1 on every off-diagonal. */
std::vector<double> chain_band(int32_t n, int32_t hbw)
{
    std::vector<double> a(static_cast<size_t>(n) * hbw, 0.0);
    for (int32_t i = 0; i < n; i++) {
        a[static_cast<size_t>(i) * hbw] = 2.0 * hbw;
        for (int32_t d = 1; d < hbw && i + d < n; d++)
            a[static_cast<size_t>(i) * hbw + d] = -1.0;
    }
    return a;
}

void BM_BandCholesky(benchmark::State &state)
{
    int32_t n = static_cast<int32_t>(state.range(0)), hbw = static_cast<int32_t>(state.range(1));
    std::vector<double> a0 = chain_band(n, hbw);
    for (auto _ : state) {
        std::vector<double> a = a0;
        benchmark::DoNotOptimize(band_cholesky(a.data(), n, hbw, pivot_ratio));
    }
}
BENCHMARK(BM_BandCholesky)->Args({2000, 20})->Args({2000, 100});

void BM_BandSubstitute(benchmark::State &state)
{
    int32_t n = 2000, hbw = 40, m = static_cast<int32_t>(state.range(0));
    std::vector<double> u = chain_band(n, hbw);
    band_cholesky(u.data(), n, hbw, pivot_ratio);
    std::vector<double> b(static_cast<size_t>(n) * m, 1.0), x(b.size());
    for (auto _ : state) {
        band_substitute(u.data(), b.data(), x.data(), n, hbw, m);
        benchmark::DoNotOptimize(x.data());
    }
}
BENCHMARK(BM_BandSubstitute)->Arg(1)->Arg(8);

/* Cantilever of nel type-10015 beam elements, neig eigenpairs. */
void BM_CantileverAnalysis(benchmark::State &state)
{
    int32_t nel = static_cast<int32_t>(state.range(0)), neig = 4, nnode = nel + 1;
    std::vector<double> xy(nnode), ep(2 * nel), mk(2 * nnode, 0.0), sc(2 * nnode, 0.0);
    std::vector<int32_t> km(2 * nel), eltype(5 * nel, 0), codes(nnode, 0);
    for (int32_t i = 0; i < nnode; i++)
        xy[i] = i * (1.0 / nel);
    for (int32_t e = 0; e < nel; e++) {
        km[2 * e] = e + 1;
        km[2 * e + 1] = e + 2;
        ep[2 * e] = 1.0;
        ep[2 * e + 1] = 1.0;
    }
    codes[0] = 12;
    std::vector<double> lambda(neig), modes(static_cast<size_t>(2) * nnode * neig);
    set_report_writer(silent);
    for (auto _ : state)
        benchmark::DoNotOptimize(eigen_analysis(neig, 1, 2, 2, 2, nel, nnode, xy.data(),
                                                km.data(), eltype.data(), ep.data(),
                                                codes.data(), mk.data(), sc.data(),
                                                lambda.data(), modes.data()));
    set_report_writer(nullptr);
}
BENCHMARK(BM_CantileverAnalysis)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

/* Square plate of nx × nx CST pairs with nodal masses, clamped on one edge. */
void BM_PlateAnalysis(benchmark::State &state)
{
    int32_t nx = static_cast<int32_t>(state.range(0)), neig = 4;
    int32_t nnode = (nx + 1) * (nx + 1), nel = 2 * nx * nx;
    std::vector<double> xy(2 * nnode), ep(3 * nel), mk(2 * nnode, 1.0), sc(2 * nnode, 0.0);
    std::vector<int32_t> km(3 * nel), eltype(5 * nel, 0), codes(nnode, 0);
    for (int32_t j = 0; j <= nx; j++)
        for (int32_t i = 0; i <= nx; i++) {
            xy[2 * (j * (nx + 1) + i)] = i;
            xy[2 * (j * (nx + 1) + i) + 1] = j;
        }
    int32_t e = 0;
    for (int32_t j = 0; j < nx; j++)
        for (int32_t i = 0; i < nx; i++) {
            int32_t a = j * (nx + 1) + i + 1, b = a + 1, c = a + nx + 1, d = c + 1;
            int32_t tri[2][3] = {{a, b, d}, {a, d, c}};
            for (auto &t : tri) {
                for (int k = 0; k < 3; k++)
                    km[3 * e + k] = t[k];
                ep[3 * e] = 0.1;
                ep[3 * e + 1] = 210e9;
                ep[3 * e + 2] = 0.3;
                e++;
            }
        }
    for (int32_t j = 0; j <= nx; j++)
        codes[j * (nx + 1)] = 12;
    std::vector<double> lambda(neig), modes(static_cast<size_t>(2) * nnode * neig);
    set_report_writer(silent);
    for (auto _ : state)
        benchmark::DoNotOptimize(eigen_analysis(neig, 2, 2, 3, 3, nel, nnode, xy.data(),
                                                km.data(), eltype.data(), ep.data(),
                                                codes.data(), mk.data(), sc.data(),
                                                lambda.data(), modes.data()));
    set_report_writer(nullptr);
}
BENCHMARK(BM_PlateAnalysis)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
