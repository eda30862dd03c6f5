/* Benchmarks of the Lanczos solver's parts: the basis products at n = 40000
 * (coefficients C = MZᵀ·V, subtraction Z = Z − V·C, Ritz vectors Y = V·S)
 * for a basis of 64 and 256 columns and a block of 8, on 1, 2 and 8
 * threads; the projected problem (symmetric_eigen_top, the largest half of
 * the eigenpairs) of order 100, 250 and 600; and whole block_lanczos calls
 * on a grid Laplacian (n = 20000, hbw 101, M diagonal) for 10 and 50
 * pairs, on 1 and 8 threads. The time ratios of the thread counts follow the run (as the
 * solver benchmark prints them).
 *
 * Cases are named "<kind>/<sizes>/new/threads:<t>", so that
 * --benchmark_filter can pick, say, "combine/" or "threads:1$". */
#include "bench.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "lanczos/lanczos.h"

using namespace torvak;

namespace {

const int64_t basis_order = 40000;
const int32_t block = 8;

thread_team *start_team(int32_t threads)
{
    return threads > 1 ? thread_team_start(threads) : nullptr;
}

enum basis_kind { coefficients, subtract, combine };
const char *basis_name[] = {"coefficients", "subtract", "combine"};

/* One basis product: V of k columns (stride k), a block of 8 (Z, MZ), the
 * small matrices of 8 or q = k/2 columns. */
void run_basis(benchmark::State &state, basis_kind kind, int32_t k, int32_t threads)
{
    const int64_t n = basis_order;
    const int32_t q = k / 2;
    const std::vector<double> V = test_block(static_cast<int32_t>(n), k, 11u);
    const std::vector<double> MZ = test_block(static_cast<int32_t>(n), block, 12u);
    const std::vector<double> CT = test_block(k, block, 13u);
    const std::vector<double> ST = test_block(k, q, 14u);
    std::vector<double> C(static_cast<size_t>(k) * block), Z = MZ;
    std::vector<double> Y(static_cast<size_t>(n) * q),
        work(4 * static_cast<size_t>(q) * basis_parts);
    thread_team *team = start_team(threads);
    for (auto _ : state) {
        switch (kind) {
        case coefficients:
            basis_coefficients(V.data(), k, k, MZ.data(), block, n, C.data());
            break;
        case subtract:
            basis_subtract(V.data(), k, k, CT.data(), block, n, Z.data(), nullptr, team);
            break;
        case combine:
            basis_combine(V.data(), k, k, ST.data(), q, n, Y.data(), q, work.data(), nullptr,
                          team);
            break;
        }
        benchmark::ClobberMemory();
    }
    thread_team_stop(team);
}

/* The largest half of the eigenpairs of a symmetric matrix of order k with
 * well spread eigenvalues, as the projected matrix has. */
void run_projected(benchmark::State &state, int32_t k)
{
    std::vector<double> H(static_cast<size_t>(k) * k);
    const std::vector<double> noise = test_block(k, k, 21u);
    for (int32_t j = 0; j < k; j++)
        for (int32_t i = 0; i < k; i++) {
            const int32_t lo = i < j ? i : j, hi = i < j ? j : i;
            H[static_cast<size_t>(j) * k + i] = (i == j ? std::pow(0.9, i) : 0.0) +
                                                1e-3 * noise[static_cast<size_t>(lo) * k + hi];
        }
    std::vector<double> a(H.size()), z(H.size()), w(k);
    for (auto _ : state) {
        std::memcpy(a.data(), H.data(), H.size() * sizeof(double));
        if (symmetric_eigen_top(k, a.data(), k, k / 2, w.data(), z.data(), k, nullptr) != 1)
            state.SkipWithError("dsyevr failed");
        benchmark::ClobberMemory();
    }
}

/* A whole solver call on the five-point Laplacian of a 100 × 200 grid
 * numbered across (n 20000, hbw 101) with unit masses: well separated low
 * eigenvalues, as a structure has. */
void run_solver(benchmark::State &state, int32_t neig, int32_t threads)
{
    const int32_t nx = 100, ny = 200, n = nx * ny, hbw = nx + 1;
    std::vector<double> K(static_cast<size_t>(n) * hbw, 0.0), M(n, 1.0);
    for (int32_t y = 0; y < ny; y++)
        for (int32_t x = 0; x < nx; x++) {
            const size_t i = static_cast<size_t>(y) * nx + x;
            K[i * hbw] = 4.0;
            if (x + 1 < nx)
                K[i * hbw + 1] = -1.0;
            if (y + 1 < ny)
                K[i * hbw + nx] = -1.0;
        }
    std::vector<double> lambda(neig), modes(static_cast<size_t>(n) * neig);
    for (auto _ : state) {
        int32_t steps = 1000, nconv = 0;
        lanczos_outcome why;
        if (block_lanczos(K.data(), M.data(), n, hbw, 1, neig, &steps, 1e-10, threads, &nconv,
                          lambda.data(), modes.data(), &why) != solver_done ||
            nconv != neig)
            state.SkipWithError("the solver did not return every pair");
    }
}

void register_all()
{
    for (int kind = 0; kind < 3; kind++)
        for (int32_t k : {64, 256})
            for (int32_t threads : {1, 2, 8}) {
                if (kind == coefficients && threads > 1)
                    continue; /* serial by design */
                const std::string label =
                    std::string(basis_name[kind]) + "/n:" + std::to_string(basis_order) +
                    "/k:" + std::to_string(k) + "/w:" + std::to_string(block);
                const std::string name = bench_name(label, "new", threads);
                register_case(name, run_basis, static_cast<basis_kind>(kind), k, threads);
            }
    for (int32_t k : {100, 250, 600}) {
        const std::string name = bench_name("projected/k:" + std::to_string(k), "new", 1);
        register_case(name, run_projected, k);
    }
    for (int32_t neig : {10, 50})
        for (int32_t threads : {1, 8}) {
            const std::string name = bench_name(
                "lanczos/n:20000/hbw:101/neig:" + std::to_string(neig), "new", threads);
            register_case(name, run_solver, neig, threads);
        }
}

} // namespace

int main(int argc, char **argv)
{
    register_all();
    return run_with_summary(argc, argv);
}
