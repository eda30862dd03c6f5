/* The dense reference of the core fuzzer: the pencil K x = λ M x of a small
 * model, reduced to its free DOFs, solved with LAPACK, and the measures that
 * tell whether a computed pair belongs to it.
 *
 * The reference solves M x = μ K x (dsygv with K as the positive definite
 * matrix), so that a singular M, whose massless DOFs give λ = ∞, is no
 * exception: their μ are 0 up to rounding. Every comparison is made in
 * μ = 1/λ, where the errors of the reference are bounded by
 * mu_error(μ).
 *
 * K singular (a free-free model) has no such reference; when M is positive
 * definite, make_mass_reference solves K x = λ M x instead, with M as the
 * definite matrix, and its values are v = −λ (descending like μ, so that
 * both rank eigenvalues the same way). */
#ifndef TORVAK_FUZZ_DENSE_ORACLE_H
#define TORVAK_FUZZ_DENSE_ORACLE_H

#include <cstdint>
#include <vector>

/* K and M of order n, column-major, both full. */
struct dense_pencil {
    int32_t n = 0;
    std::vector<double> K, M;
};

/* Above this condition number of K the reference is not made: the rounding
 * of K alone then moves the lowest eigenvalues by more than one part in
 * 10⁴, and K's smallest eigenvalue is hardly known. */
constexpr double oracle_cond_limit = 1e12;

struct dense_reference {
    const char *skip = nullptr; /* why there is none; NULL when it was made */
    int32_t n = 0;
    /* 0: the reference of K (μ = 1/λ); 1: that of M (v = −λ), where every
     * K below means M and M means K */
    bool by_mass = false;
    std::vector<double> L;  /* K = L·Lᵀ, lower triangle, column-major */
    std::vector<double> mu; /* the n eigenvalues of M x = μ K x, descending */
    double k_min = 0, k_max = 0;     /* extreme eigenvalues of K (k_min a lower bound) */
    double cond = 0;                 /* k_max / k_min */
    double m_norm2 = 0;              /* largest magnitude of an eigenvalue of M */
    double k_norm1 = 0, m_norm1 = 0; /* largest column sums of magnitudes */
    /* A bound of the error of a computed eigenvalue μ of the pencil caused by
     * the rounding of K and M (for the reference and the module alike). */
    double mu_error(double mu) const;
};

dense_reference make_reference(const dense_pencil &p);
/* The reference by M (by_mass): M positive definite with cond(M) at most
 * oracle_cond_limit, K positive semi-definite up to rounding. */
dense_reference make_mass_reference(const dense_pencil &p);

/* The value of λ in the reference's terms (μ = 1/λ, or −λ by mass), and
 * the interval of λ that the values v ± w stand for. */
double reference_value(const dense_reference &ref, double lambda);
void lambda_interval(const dense_reference &ref, double v, double w, double *low, double *high);

/* 1 when K is positive definite with a condition number of at most limit,
 * beyond doubt of rounding; 0 also when K is not finite or LAPACK fails. */
bool well_conditioned(const dense_pencil &p, double limit);

/* One computed pair (λ, x) against the pencil. */
struct pair_measure {
    /* ‖K x − λ M x‖ / ((‖K‖₁ + |λ|·‖M‖₁)·‖x‖), as the module measures its
     * pairs, and what rounding alone can put into it */
    double eta = 0, eta_noise = 0;
    double xx = 0, xmx = 0, xmx_noise = 0; /* xᵀx, xᵀM x and its rounding */
    /* Half width around μ = 1/λ within which an eigenvalue of the pencil
     * lies, from the residual (|μ − μ'| ≤ |μ|·‖L⁻¹ r‖ / ‖Lᵀ x‖), the
     * rounding of r and the reference's own error; infinite without a
     * reference. */
    double window = 0;
};

pair_measure measure_pair(const dense_pencil &p, const dense_reference *ref, double lambda,
                          const double *x);

#endif
