/* Benchmarks of the eigen solver's kernels at n = 20000, hbw 40 and 400,
 * m = 10 and 20: one pass of the inverse iteration (block product,
 * substitution, Gram–Schmidt), the block product with the substitution
 * alone, and the band Cholesky factorisation. Each case runs the new
 * routines of eigen/ (on 1, 2 and 8 threads), their literal forms and the
 * reference LAPACK/BLAS; a summary of time ratios follows the run.
 *
 * Cases are named "<kind>/n:<n>/hbw:<hbw>[/m:<m>]/<variant>", so that
 * --benchmark_filter can pick, say, "pass/.*hbw:40/" or "/lapack". */
#include "bench.h"

#include <cstring>

#include "eigen/eigen.h"
#include "eigen/reference/reference.h"

using namespace torvak;

namespace {

const int32_t order = 20000;

enum variant { literal, fresh, lapack };
const char *variant_name[] = {"literal", "new", "lapack"};

/* A team of the given size; one thread is the serial NULL team. */
thread_team *start_team(int32_t threads)
{
    return threads > 1 ? thread_team_start(threads) : nullptr;
}

/* The matrices of every case: K stiff, M a mass matrix close to the
 * identity, both diagonally dominant; U the factor of K. */
struct problem {
    int32_t n, hbw, m;
    std::vector<double> K, M, U, x0;
    problem(int32_t n_, int32_t hbw_, int32_t m_)
        : n(n_), hbw(hbw_), m(m_), K(test_band(n_, hbw_, 1.0, 1u)),
          M(test_band(n_, hbw_, 0.5 / hbw_, 2u)), U(K), x0(test_block(n_, m_, 3u))
    {
        reference_band_cholesky(U.data(), n, hbw, pivot_ratio);
    }
};

/* One pass (with_gram_schmidt) or the block product and substitution alone. */
void run_iteration(benchmark::State &state, const std::string &name, int32_t hbw, int32_t m,
                   variant v, int32_t threads, bool with_gram_schmidt)
{
    const problem p(order, hbw, m);
    const size_t block = static_cast<size_t>(p.n) * p.m;
    const size_t packed = static_cast<size_t>(p.m) * (p.m + 1) / 2;
    std::vector<double> start = v == lapack ? column_major(p.x0, p.n, p.m) : p.x0;
    /* w holds M·X, then R; y is the Gram–Schmidt work (n + m for LAPACK's). */
    std::vector<double> x(block), w(block > packed ? block : packed), y(p.n + p.m);
    thread_team *team = start_team(threads);
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(x.data(), start.data(), block * sizeof(double));
        state.ResumeTiming();
        int32_t count = p.m;
        if (v == literal) {
            reference_band_block_product(p.M.data(), x.data(), w.data(), p.n, p.hbw, p.m);
            reference_band_substitute(p.U.data(), w.data(), x.data(), p.n, p.hbw, p.m);
            if (with_gram_schmidt)
                reference_m_gram_schmidt(x.data(), p.M.data(), w.data(), p.n, p.hbw, &count);
        } else if (v == fresh) {
            band_block_product(p.M.data(), x.data(), w.data(), p.n, p.hbw, p.m, team);
            band_substitute(p.U.data(), w.data(), x.data(), p.n, p.hbw, p.m, team);
            if (with_gram_schmidt)
                m_gram_schmidt(x.data(), p.M.data(), w.data(), y.data(), p.n, p.hbw, &count,
                               team);
        } else {
            lapack_solve(p.U.data(), p.M.data(), x.data(), w.data(), p.n, p.hbw, p.m);
            if (with_gram_schmidt)
                lapack_gram_schmidt(x.data(), p.M.data(), y.data(), p.n, p.hbw, p.m);
        }
        if (count != p.m)
            state.SkipWithError("Gram-Schmidt removed a vector");
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
    thread_team_stop(team);
    if (v == lapack)
        x = column_major(x, p.m, p.n); /* back to rows of m values */
    record_result(name, x.data(), block);
}

void run_cholesky(benchmark::State &state, const std::string &name, int32_t hbw, variant v,
                  int32_t threads)
{
    const int32_t n = order;
    const std::vector<double> K = test_band(n, hbw, 1.0, 1u);
    std::vector<double> a(K.size());
    thread_team *team = start_team(threads);
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(a.data(), K.data(), K.size() * sizeof(double));
        state.ResumeTiming();
        int32_t ok;
        if (v == literal) {
            ok = reference_band_cholesky(a.data(), n, hbw, pivot_ratio);
        } else if (v == fresh) {
            ok = band_cholesky(a.data(), n, hbw, pivot_ratio, team);
        } else {
            const int kd = hbw - 1;
            int info = 0;
            dpbtrf_("L", &n, &kd, a.data(), &hbw, &info, 1);
            ok = info == 0;
        }
        if (ok != 1)
            state.SkipWithError("factorisation refused the matrix");
        benchmark::DoNotOptimize(a.data());
        benchmark::ClobberMemory();
    }
    thread_team_stop(team);
    record_result(name, a.data(), a.size());
}

/* The variants of one case: literal and LAPACK serial, the new routines on
 * teams of 1, 2 and 8 threads. */
template <typename Register> void each_variant(Register add)
{
    add(literal, 1);
    for (int32_t threads : {1, 2, 8})
        add(fresh, threads);
    add(lapack, 1);
}

void register_all()
{
    const char *kinds[] = {"pass", "solve"};
    for (int kind = 0; kind < 2; kind++)
        for (int32_t hbw : {40, 400})
            for (int32_t m : {10, 20}) {
                std::string label = std::string(kinds[kind]) + "/n:" + std::to_string(order) +
                                    "/hbw:" + std::to_string(hbw) + "/m:" + std::to_string(m);
                each_variant([&](variant v, int32_t threads) {
                    std::string name = bench_name(label, variant_name[v], threads);
                    register_case(name, run_iteration, name, hbw, m, v, threads, kind == 0);
                });
            }
    for (int32_t hbw : {40, 400}) {
        std::string label =
            "cholesky/n:" + std::to_string(order) + "/hbw:" + std::to_string(hbw);
        each_variant([&](variant v, int32_t threads) {
            std::string name = bench_name(label, variant_name[v], threads);
            register_case(name, run_cholesky, name, hbw, v, threads);
        });
    }
}

} // namespace

int main(int argc, char **argv)
{
    register_all();
    return run_with_summary(argc, argv);
}
