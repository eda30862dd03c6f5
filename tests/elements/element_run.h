/* Test helpers for the element routines: one call on a small model, the
 * symmetric completion of an upper triangle and a dense matrix-vector
 * product. */
#ifndef TORVAK_TEST_ELEMENT_RUN_H
#define TORVAK_TEST_ELEMENT_RUN_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "elements/elements.h"

using namespace torvak;

namespace element_test {

/* Value that me is filled with before a call; a routine that leaves me alone
 * leaves every place at this value. */
constexpr double me_sentinel = -7.25e33;

struct element_call {
    int32_t rc = -1;
    int32_t ndof = -1, nodes = -1; /* out-values of the two counts */
    std::vector<double> ke, me;
};

/* Calls routine f for element elem_no of the model (xy with ncoor columns,
 * km with nenode columns, ep with nepar columns). ke arrives cleared, me
 * filled with me_sentinel; both hold nd·nd values. The in-values of the
 * counts are -1 so that a routine which does not set them shows. */
inline element_call run_element(element_routine f, int32_t nd, const std::vector<double> &xy,
                                int32_t ncoor, const std::vector<int32_t> &km, int32_t nenode,
                                const std::vector<double> &ep, int32_t nepar,
                                int32_t elem_no = 1)
{
    element_call r;
    r.ke.assign(static_cast<size_t>(nd) * nd, 0.0);
    r.me.assign(static_cast<size_t>(nd) * nd, me_sentinel);
    r.rc = f(elem_no, xy.data(), km.data(), ep.empty() ? nullptr : ep.data(), nenode, ncoor,
             &r.ndof, &r.nodes, nepar, r.ke.data(), r.me.data());
    return r;
}

/* Copy of an nd × nd matrix with the part below the diagonal replaced by
 * the mirrored upper part. */
inline std::vector<double> mirrored(const std::vector<double> &a, int32_t nd)
{
    std::vector<double> f(a);
    for (int32_t i = 0; i < nd; i++)
        for (int32_t j = 0; j < i; j++)
            f[i * nd + j] = a[j * nd + i];
    return f;
}

/* y = A·u for a square matrix of order nd. */
inline std::vector<double> times(const std::vector<double> &a, const std::vector<double> &u)
{
    const size_t nd = u.size();
    std::vector<double> y(nd, 0.0);
    for (size_t i = 0; i < nd; i++)
        for (size_t j = 0; j < nd; j++)
            y[i] += a[i * nd + j] * u[j];
    return y;
}

inline double max_abs(const std::vector<double> &v)
{
    double m = 0.0;
    for (double x : v)
        m = std::max(m, std::fabs(x));
    return m;
}

inline bool all_equal(const std::vector<double> &v, double value)
{
    return std::all_of(v.begin(), v.end(), [value](double x) { return x == value; });
}

} // namespace element_test

#endif
