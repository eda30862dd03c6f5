/* Benchmark helpers of the eigen solver: fixed test matrices, the reference
 * LAPACK/BLAS routines, the same pass written with them, and the summary of
 * time ratios printed after a run. */
#ifndef TORVAK_BENCH_H
#define TORVAK_BENCH_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "base/thread_team.h"

using namespace torvak;

/* ---- test matrices (test_matrices.cpp) ----------------------------------- */

/* Symmetric band matrix of order n, half bandwidth hbw: off-diagonal values
 * drawn in [-offdiag, 0), diagonal 1 + 2·(hbw − 1)·offdiag. Every row is
 * strictly diagonally dominant, so the eigenvalues lie between 1 and
 * 1 + 4·(hbw − 1)·offdiag (Gershgorin): positive definite, and as well
 * conditioned as offdiag makes it. */
std::vector<double> test_band(int32_t n, int32_t hbw, double offdiag, uint32_t seed);

/* Block of n rows of m values drawn in [-1, 1), row-major (stride m). */
std::vector<double> test_block(int32_t n, int32_t m, uint32_t seed);

/* The same block column-major (n × m, leading dimension n), as LAPACK reads
 * it; column_major(c, m, n) turns such a block back into rows of m. */
std::vector<double> column_major(const std::vector<double> &block, int32_t n, int32_t m);

/* ---- reference LAPACK and BLAS (Fortran, 32-bit integers) --------------- */
/* Our band row i, a(i, i … i + hbw − 1), is column i of LAPACK's lower band
 * storage ('L', KD = hbw − 1, LDAB = hbw): the arrays are used as they are. */
extern "C" {
void dpbtrf_(const char *uplo, const int *n, const int *kd, double *ab, const int *ldab,
             int *info, size_t uplo_len);
void dpbtrs_(const char *uplo, const int *n, const int *kd, const int *nrhs, const double *ab,
             const int *ldab, double *b, const int *ldb, int *info, size_t uplo_len);
void dsbmv_(const char *uplo, const int *n, const int *k, const double *alpha, const double *a,
            const int *lda, const double *x, const int *incx, const double *beta, double *y,
            const int *incy, size_t uplo_len);
void dgemv_(const char *trans, const int *m, const int *n, const double *alpha, const double *a,
            const int *lda, const double *x, const int *incx, const double *beta, double *y,
            const int *incy, size_t trans_len);
double ddot_(const int *n, const double *x, const int *incx, const double *y, const int *incy);
void dscal_(const int *n, const double *alpha, double *x, const int *incx);
}

/* ---- one pass with LAPACK and BLAS (lapack_pass.cpp) -------------------- */
/* Column-major blocks x and w of n × m, band matrices as above.
 *   lapack_solve:  w = M·x (m dsbmv), then x = K⁻¹·w (dpbtrs, m right-hand
 *                  sides, in w, copied back into x)
 *   lapack_gram_schmidt: classical Gram–Schmidt of x in the M-inner product,
 *                  y work of n + m doubles: per vector one dsbmv for the
 *                  coefficients (two dgemv), one for the norm. */
void lapack_solve(const double *u, const double *M, double *x, double *w, int32_t n,
                  int32_t hbw, int32_t m);
void lapack_gram_schmidt(double *x, const double *M, double *y, int32_t n, int32_t hbw,
                         int32_t m);

/* ---- summary of ratios (ratio_summary.cpp) ------------------------------ */
/* A benchmark is registered under "<case>/<variant>", the variant one of
 * "literal", "new/threads:N" or "lapack". The summary prints per case the
 * time of each variant as a multiple of the new routine's time on one thread,
 * and whether the new and the literal results agreed to the bit. */
std::string bench_name(const std::string &label, const char *variant, int32_t threads);
void record_result(const std::string &name, const double *values, size_t count);
/* Registers a benchmark under name, timed in real time and reported in
 * milliseconds, as every case of these programs is. */
template <typename... Args> void register_case(const std::string &name, Args &&...args)
{
    benchmark::RegisterBenchmark(name.c_str(), std::forward<Args>(args)...)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

/* Runs the registered benchmarks (the command line as Google Benchmark
 * reads it) with a ratio_reporter and prints its summary: what main does.
 * Returns main's result. */
int run_with_summary(int argc, char **argv);
class ratio_reporter : public benchmark::ConsoleReporter {
public:
    ratio_reporter(); /* colours only on a terminal */
    void ReportRuns(const std::vector<Run> &runs) override;
    void print_summary() const;

private:
    std::vector<std::pair<std::string, double>> seconds_;
};

#endif
