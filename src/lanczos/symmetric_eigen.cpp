/* The largest eigenvalues of the projected matrix and their vectors, in the
 * steps of LAPACK's dsyevr: scaling into the safe range, the reduction to
 * tridiagonal form (tridiagonal_reduce), the wanted eigenpairs of the
 * tridiagonal matrix by dstemr (for all of them dsyevr's own way, to its
 * bits; for an index range too, where dsyevr would bisect), else bisection
 * (dstebz) and inverse iteration (dstein), the back-transformation
 * (reduction_apply), the eigenvalues scaled back and sorted. Taken apart so
 * that the interrupt poll can be asked between and inside the steps. Only
 * dlatrd's panel runs without a question; dstemr, dstebz and dstein, which
 * cannot be cut without changing what they compute, run on a thread of
 * their own for a large matrix while the poll is asked, and a stop leaves
 * them to finish alone (background_run).
 *   k      order
 *   a      k × k column-major (leading dimension lda), the lower triangle
 *          read and overwritten
 *   count  how many of the largest are wanted, 1 … k
 *   w      out: the count eigenvalues, ascending
 *   z      out: their orthonormal eigenvectors, column j for w[j], leading
 *          dimension ldz; distinct from a
 *   meter  the caller's interrupt meter (NULL: never stopped) */
#include "lanczos.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <new>

#include "base/background.h"
#include "base/base.h"
#include "lapack_calls.h"

namespace torvak {

namespace {

/* The tridiagonal step whose work, taken as background_share·k·count
 * units, reaches background_floor runs on a thread of its own: from a
 * basis of about 360 for half of it, where it takes some 20 ms. */
constexpr int64_t background_share = 256;

/* The wanted eigenpairs of the tridiagonal matrix (d, e) with all the
 * memory LAPACK needs, in one block that the job owns (job_solve). */
struct tridiagonal_job {
    lapack_int order, first, last, found, info, lwork, liwork;
    bool all;          /* every eigenvalue wanted */
    bool mrrr;         /* IEEE arithmetic: dstemr may be tried */
    lapack_int tryrac; /* dstemr's: 1 when abstol asks for high relative accuracy */
    double abstol;
    double *d, *e, *dd, *ee, *w, *z, *work; /* z: order rows, stride order */
    lapack_int *iwork, *isuppz;
};

void job_free(void *data) { zero_free(data); }

tridiagonal_job *job_alloc(int32_t k, int32_t count, bool all, bool mrrr, lapack_int tryrac,
                           double abstol, const double *d, const double *e)
{
    const int64_t n = k, columns = all ? k : count;
    const int64_t lwork = 26 * n + 64 * n - 5 * n, liwork = 10 * n;
    const int64_t head = (static_cast<int64_t>(sizeof(tridiagonal_job)) + 7) / 8;
    const int64_t integers = (liwork + 2 * n) * static_cast<int64_t>(sizeof(lapack_int));
    const int64_t doubles = head + 5 * n + n * columns + lwork + (integers + 7) / 8;
    double *block = static_cast<double *>(zero_alloc(doubles, sizeof(double)));
    if (block == nullptr)
        return nullptr;
    tridiagonal_job *job = new (block) tridiagonal_job;
    double *p = block + head;
    job->d = p;
    job->e = p + n;
    job->dd = p + 2 * n;
    job->ee = p + 3 * n;
    job->w = p + 4 * n;
    job->z = p + 5 * n;
    job->work = job->z + n * columns;
    job->iwork = reinterpret_cast<lapack_int *>(job->work + lwork);
    job->isuppz = job->iwork + liwork;
    job->order = k;
    job->first = k - count + 1;
    job->last = k;
    job->found = 0;
    job->info = 0;
    job->lwork = static_cast<lapack_int>(lwork);
    job->liwork = static_cast<lapack_int>(liwork);
    job->all = all;
    job->mrrr = mrrr;
    job->tryrac = tryrac;
    job->abstol = abstol;
    for (int64_t i = 0; i < n; i++)
        job->d[i] = d[i];
    for (int64_t i = 0; i + 1 < n; i++)
        job->e[i] = e[i];
    return job;
}

/* The LAPACK calls of the step: dstemr (MRRR) for all of them or for the
 * wanted index range, where the arithmetic is IEEE; where it fails, as
 * dsyevr does, bisection (dstebz) and inverse iteration (dstein). MRRR
 * finds the eigenvalues by dqds and each vector in O(order) work, where
 * bisection costs some 50 Sturm sequences per wanted eigenvalue: for the
 * largest half of a Lanczos projection of order 100 to 200 that was 10 to
 * 20 % of a whole call. On the random tables of the solver's tests both
 * ways gave the same frequencies to 2e-15. */
void job_solve(void *data)
{
    tridiagonal_job *job = static_cast<tridiagonal_job *>(data);
    const lapack_int order = job->order, count = job->last - job->first + 1;
    const double none = 0.0;
    job->info = 0;
    if (job->mrrr) {
        for (lapack_int i = 0; i + 1 < order; i++)
            job->ee[i] = job->e[i];
        for (lapack_int i = 0; i < order; i++)
            job->dd[i] = job->d[i];
        const lapack_int held = job->all ? order : count;
        dstemr_("V", job->all ? "A" : "I", &order, job->dd, job->ee, &none, &none, &job->first,
                &job->last, &job->found, job->w, job->z, &order, &held, job->isuppz,
                &job->tryrac, job->work, &job->lwork, job->iwork, &job->liwork, &job->info, 1,
                1);
        if (job->info == 0 && job->all) {
            job->found = order;
            return;
        }
        if (job->info == 0 && job->found == count)
            return;
        job->info = 0;
        job->found = 0;
    }
    lapack_int nsplit = 0;
    lapack_int *iblock = job->iwork, *isplit = job->iwork + order,
               *ifail = job->iwork + 2 * int64_t(order), *iw = job->iwork + 3 * int64_t(order);
    dstebz_("I", "B", &order, &none, &none, &job->first, &job->last, &job->abstol, job->d,
            job->e, &job->found, &nsplit, job->w, iblock, isplit, job->work, iw, &job->info, 1,
            1);
    if (job->info == 0)
        dstein_(&order, job->d, job->e, &job->found, job->w, iblock, isplit, job->z, &order,
                job->work, iw, ifail, &job->info);
}

} // namespace

int32_t symmetric_eigen_top(int32_t k, double *a, int32_t lda, int32_t count, double *w,
                            double *z, int32_t ldz, int64_t *meter)
{
    if (k < 1 || count < 1)
        return 1;
    if (k == 1) {
        w[0] = a[0];
        z[0] = 1.0;
        return 1;
    }
    const lapack_int order = k, lead = lda, first = k - count + 1, last = k;
    /* The work dsyevr was given, with room for the blocked reduction: the
     * reflectors' factors and the tridiagonal matrix, then free work (the
     * tridiagonal step has a block of its own, tridiagonal_job). */
    const lapack_int lwork = 26 * order + 64 * order;
    double *work = static_cast<double *>(zero_alloc(lwork, sizeof(double)));
    if (work == nullptr)
        return 0;
    double *tau = work, *d = work + k, *e = work + 2 * int64_t(k),
           *free_work = work + 5 * int64_t(k);
    const int64_t free_length = lwork - 5 * int64_t(k);
    const int64_t back_length = lwork - 2 * int64_t(k); /* from e on */

    /* Scaled into [rmin, rmax] when the largest entry lies outside. */
    const double safmin = dlamch_("Safe minimum", 12), eps = dlamch_("Precision", 9);
    const double smlnum = safmin / eps, bignum = 1.0 / smlnum;
    const double rmin = std::sqrt(smlnum);
    const double rmax = std::fmin(std::sqrt(bignum), 1.0 / std::sqrt(std::sqrt(safmin)));
    const double abstol = DBL_MIN;
    double abstll = abstol, sigma = 1.0;
    const double anrm = dlansy_("M", "L", &order, a, &lead, free_work, 1, 1);
    bool scaled = false;
    if (anrm > 0.0 && anrm < rmin) {
        scaled = true;
        sigma = rmin / anrm;
    } else if (anrm > rmax) {
        scaled = true;
        sigma = rmax / anrm;
    }
    if (scaled) {
        for (int32_t j = 0; j < k; j++)
            for (int32_t i = j; i < k; i++)
                a[i + static_cast<int64_t>(j) * lda] =
                    sigma * a[i + static_cast<int64_t>(j) * lda];
        abstll = abstol * sigma;
    }

    int32_t status = 1;
    lapack_int found = 0, info = 0;
    if (!tridiagonal_reduce(k, a, lda, d, e, tau, free_work, free_length, meter)) {
        status = -1;
    } else {
        const bool mrrr = lapack_tuning(10, "DSYEVR", "N", 1, 2, 3, 4) == 1;
        const bool all = first == 1 && last == order;
        const lapack_int tryrac = abstol <= 2.0 * order * eps ? 1 : 0;
        tridiagonal_job *job = job_alloc(k, count, all, mrrr, tryrac, abstll, d, e);
        if (job == nullptr) {
            status = 0;
        } else {
            /* A large one runs on a thread of its own, so that the poll
             * can be asked while LAPACK works. */
            const bool large =
                meter != nullptr && background_share * int64_t(k) * count >= background_floor();
            if (large && background_run(job_solve, job, job_free) == 0) {
                status = -1; /* the job frees itself when it ends */
            } else {
                if (!large)
                    job_solve(job);
                found = job->found;
                info = job->info;
                if (info == 0 && found == count) {
                    for (lapack_int j = 0; j < found; j++) {
                        w[j] = job->w[j];
                        for (int32_t i = 0; i < k; i++)
                            z[i + static_cast<int64_t>(j) * ldz] =
                                job->z[i + static_cast<int64_t>(j) * k];
                    }
                }
                job_free(job);
                if (meter != nullptr && interrupt_after(meter, 64 * int64_t(k) * count))
                    status = -1;
                if (status == 1 && info == 0 && found == count)
                    status =
                        reduction_apply(k, found, a, lda, tau, z, ldz, e, back_length, meter);
            }
        }
    }
    if (status == 1 && (info != 0 || found != count))
        status = 0;
    if (status == 1) {
        if (scaled) {
            const double back = 1.0 / sigma;
            for (lapack_int i = 0; i < found; i++)
                w[i] = back * w[i];
        }
        /* Ascending, by selection as dsyevr sorts (dstein's blocks may
         * leave them out of order). */
        for (lapack_int j = 0; j + 1 < found; j++) {
            lapack_int pick = -1;
            double least = w[j];
            for (lapack_int jj = j + 1; jj < found; jj++)
                if (w[jj] < least) {
                    pick = jj;
                    least = w[jj];
                }
            if (pick >= 0) {
                w[pick] = w[j];
                w[j] = least;
                double *zp = z + static_cast<int64_t>(pick) * ldz, *zj = z + int64_t(j) * ldz;
                for (int32_t i = 0; i < k; i++) {
                    const double t = zp[i];
                    zp[i] = zj[i];
                    zj[i] = t;
                }
            }
        }
    }
    zero_free(work);
    return status;
}

} // namespace torvak
