/* The dense reference of the core fuzzer (see dense_oracle.h). LAPACK comes
 * with the Lanczos layer, which the harness links. */
#include "dense_oracle.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace {

#if defined(TORVAK_LAPACK_ILP64)
typedef int64_t lapack_int;
#else
typedef int32_t lapack_int;
#endif

extern "C" void dsyev_(const char *jobz, const char *uplo, const lapack_int *n, double *a,
                       const lapack_int *lda, double *w, double *work, const lapack_int *lwork,
                       lapack_int *info, size_t jobz_length, size_t uplo_length);
extern "C" void dsygv_(const lapack_int *itype, const char *jobz, const char *uplo,
                       const lapack_int *n, double *a, const lapack_int *lda, double *b,
                       const lapack_int *ldb, double *w, double *work, const lapack_int *lwork,
                       lapack_int *info, size_t jobz_length, size_t uplo_length);
extern "C" void dpotrf_(const char *uplo, const lapack_int *n, double *a, const lapack_int *lda,
                        lapack_int *info, size_t uplo_length);

constexpr double eps = std::numeric_limits<double>::epsilon();
constexpr double infinity = std::numeric_limits<double>::infinity();

/* Eigenvalues only, ascending, of the symmetric matrix a (n × n, copied). */
bool eigenvalues(int32_t n, std::vector<double> a, std::vector<double> &w)
{
    const lapack_int order = n, lwork = 4 * n + 64 * n;
    lapack_int info = 0;
    std::vector<double> work(static_cast<size_t>(lwork));
    w.assign(static_cast<size_t>(n), 0.0);
    dsyev_("N", "L", &order, a.data(), &order, w.data(), work.data(), &lwork, &info, 1, 1);
    return info == 0;
}

double norm1(int32_t n, const std::vector<double> &a)
{
    double largest = 0.0;
    for (int32_t j = 0; j < n; j++) {
        double s = 0.0;
        for (int32_t i = 0; i < n; i++)
            s += std::fabs(a[static_cast<size_t>(j) * n + i]);
        largest = s > largest ? s : largest;
    }
    return largest;
}

double norm2(const std::vector<double> &v)
{
    double s = 0.0;
    for (double x : v)
        s += x * x;
    return std::sqrt(s);
}

} // namespace

double dense_reference::mu_error(double mu) const
{
    return 100.0 * n * eps * (m_norm2 / k_min + std::fabs(mu) * cond);
}

namespace {

/* The reference with D (K, or M when by_mass) as the definite matrix of the
 * pencil O x = w D x, O the other one: D must be positive definite with
 * cond(D) at most oracle_cond_limit, O positive semi-definite. */
dense_reference definite_reference(const dense_pencil &p, bool by_mass)
{
    dense_reference r;
    const int32_t n = p.n;
    r.n = n;
    r.by_mass = by_mass;
    if (n < 1) {
        r.skip = "no free DOF";
        return r;
    }
    for (size_t i = 0; i < p.K.size(); i++)
        if (!std::isfinite(p.K[i]) || !std::isfinite(p.M[i])) {
            r.skip = "K or M not finite";
            return r;
        }
    const std::vector<double> &D = by_mass ? p.M : p.K, &O = by_mass ? p.K : p.M;
    std::vector<double> w;
    if (!eigenvalues(n, D, w)) {
        r.skip = "LAPACK failed";
        return r;
    }
    r.k_max = w[static_cast<size_t>(n) - 1];
    r.k_min = w[0] - 10.0 * n * eps * std::fabs(r.k_max);
    if (!(r.k_min > 0.0) || !(r.k_max / r.k_min <= oracle_cond_limit)) {
        r.skip = by_mass ? "K singular, M ill-conditioned" : "K ill-conditioned";
        return r;
    }
    r.cond = r.k_max / r.k_min;
    if (!eigenvalues(n, O, w)) {
        r.skip = "LAPACK failed";
        return r;
    }
    const double o_low = w[0], o_high = w[static_cast<size_t>(n) - 1];
    r.m_norm2 = std::fmax(std::fabs(o_low), std::fabs(o_high));
    /* K of a free model is singular up to its rounding. */
    const double indefinite = (by_mass ? 100.0 : 10.0) * n * eps * r.m_norm2;
    if (o_low < -indefinite) {
        r.skip = by_mass ? "K singular and indefinite" : "M indefinite";
        return r;
    }
    r.k_norm1 = norm1(n, D);
    r.m_norm1 = norm1(n, O);

    const lapack_int order = n, itype = 1, lwork = 4 * n + 64 * n;
    lapack_int info = 0;
    r.L = D;
    dpotrf_("L", &order, r.L.data(), &order, &info, 1);
    if (info != 0) {
        r.skip = by_mass ? "M refused by LAPACK" : "K refused by LAPACK";
        return r;
    }
    std::vector<double> a = O, b = D, work(static_cast<size_t>(lwork));
    w.assign(static_cast<size_t>(n), 0.0);
    dsygv_(&itype, "N", "L", &order, a.data(), &order, b.data(), &order, w.data(), work.data(),
           &lwork, &info, 1, 1);
    if (info != 0) {
        r.skip = "LAPACK failed";
        return r;
    }
    /* μ ascending reversed; λ ascending as −λ, descending. */
    if (by_mass)
        for (double x : w)
            r.mu.push_back(-x);
    else
        r.mu.assign(w.rbegin(), w.rend());
    return r;
}

} // namespace

dense_reference make_reference(const dense_pencil &p) { return definite_reference(p, false); }

dense_reference make_mass_reference(const dense_pencil &p) { return definite_reference(p, true); }

double reference_value(const dense_reference &ref, double lambda)
{
    return ref.by_mass ? -lambda : 1.0 / lambda;
}

void lambda_interval(const dense_reference &ref, double v, double w, double *low, double *high)
{
    if (ref.by_mass) {
        *low = -v - w;
        *high = -v + w;
        return;
    }
    /* μ ≤ 0 stands for λ = ∞ (M semi-definite has no λ < 0). */
    *low = v + w > 0.0 ? 1.0 / (v + w) : infinity;
    *high = v - w > 0.0 ? 1.0 / (v - w) : infinity;
}

bool well_conditioned(const dense_pencil &p, double limit)
{
    const int32_t n = p.n;
    if (n < 1)
        return false;
    for (double v : p.K)
        if (!std::isfinite(v))
            return false;
    std::vector<double> w;
    if (!eigenvalues(n, p.K, w))
        return false;
    const double high = w[static_cast<size_t>(n) - 1];
    const double low = w[0] - 10.0 * n * eps * std::fabs(high);
    return low > 0.0 && high / low <= limit;
}

pair_measure measure_pair(const dense_pencil &p, const dense_reference *ref, double lambda,
                          const double *x)
{
    const int32_t n = p.n;
    const size_t nn = static_cast<size_t>(n);
    pair_measure m;
    std::vector<double> r(nn), noise(nn);
    double xkx = 0.0, xkx_noise = 0.0, xmx_abs = 0.0;
    for (size_t i = 0; i < nn; i++) {
        double kx = 0.0, mx = 0.0, kx_abs = 0.0, mx_abs = 0.0;
        for (size_t j = 0; j < nn; j++) {
            kx += p.K[j * nn + i] * x[j];
            mx += p.M[j * nn + i] * x[j];
            kx_abs += std::fabs(p.K[j * nn + i] * x[j]);
            mx_abs += std::fabs(p.M[j * nn + i] * x[j]);
        }
        r[i] = kx - lambda * mx;
        /* The rounding of one entry of K x − λ M x, computed here or by the
         * module in another order. */
        noise[i] = 2.0 * (n + 2) * eps * (kx_abs + std::fabs(lambda) * mx_abs);
        m.xx += x[i] * x[i];
        m.xmx += x[i] * mx;
        xmx_abs += std::fabs(x[i]) * mx_abs;
        xkx += x[i] * kx;
        xkx_noise += std::fabs(x[i]) * kx_abs;
    }
    const double scale = (p.K.empty() ? 0.0 : norm1(n, p.K)) +
                         std::fabs(lambda) * (p.M.empty() ? 0.0 : norm1(n, p.M));
    const double length = std::sqrt(m.xx);
    /* An exact residual is no error, as the module measures it (a zero K
     * with λ = 0 too). */
    const double rn = norm2(r), rnoise = norm2(noise);
    m.eta = rn == 0.0 && length > 0.0 ? 0.0 : rn / (scale * length);
    m.eta_noise = rnoise == 0.0 && length > 0.0 ? 0.0 : rnoise / (scale * length);
    m.xmx_noise = 2.0 * (n + 2) * eps * xmx_abs;
    m.window = infinity;
    if (ref == nullptr || ref->skip != nullptr)
        return m;

    /* s = L⁻¹ r by forward substitution. */
    std::vector<double> s(r);
    for (size_t i = 0; i < nn; i++) {
        for (size_t j = 0; j < i; j++)
            s[i] -= ref->L[j * nn + i] * s[j];
        s[i] /= ref->L[i * nn + i];
    }
    /* xᵀD x (D the definite matrix), bounded from below: by its rounding,
     * and by k_min·xᵀx. */
    const double xdx = ref->by_mass ? m.xmx : xkx;
    const double xdx_noise = ref->by_mass ? xmx_abs : xkx_noise;
    double xdx_low = xdx - 2.0 * (n + 2) * eps * xdx_noise;
    if (ref->k_min * m.xx > xdx_low)
        xdx_low = ref->k_min * m.xx;
    if (!(xdx_low > 0.0) || !std::isfinite(lambda) || (!ref->by_mass && !(lambda != 0.0)))
        return m;
    const double v = reference_value(*ref, lambda);
    const double solve_error = 10.0 * n * eps * std::sqrt(ref->cond) + 1e-6;
    const double residual =
        norm2(s) * (1.0 + solve_error) + norm2(noise) / std::sqrt(ref->k_min);
    /* |μ − μ'| ≤ |μ|·‖L⁻¹r‖/‖Lᵀx‖ with K = L·Lᵀ; |λ − λ'| ≤ ‖L⁻¹r‖/‖Lᵀx‖
     * with M = L·Lᵀ. */
    m.window = (ref->by_mass ? 1.0 : std::fabs(v)) * residual / std::sqrt(xdx_low) +
               ref->mu_error(v);
    return m;
}
