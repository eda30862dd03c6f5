/* Runs one two-node element routine on a tiny model: node 1 and element 1
 * are decoys with other values, and element 2 joins node 3 (its node a) to
 * node 2 (its node b), so that wrong row or stride arithmetic shows. */
#ifndef TORVAK_TESTS_LINE_ELEMENT_FIXTURE_H
#define TORVAK_TESTS_LINE_ELEMENT_FIXTURE_H

#include <cmath>
#include <cstring>
#include <vector>

#include "base/base.h"
#include "elements/elements.h"

using namespace torvak;

struct line_run {
    int32_t result = -1;
    int32_t ndof = 0, nodes = 0; /* counts after the call */
    int32_t nd = 0;              /* ndof · nodes after the call */
    std::vector<double> ke, me;  /* the model-sized buffers, plus a guard */
    double k(int i, int j) const { return ke[i * nd + j]; }
    double m(int i, int j) const { return me[i * nd + j]; }
    /* Entry (i, j) of the symmetric matrix given by its upper triangle. */
    double ku(int i, int j) const { return i <= j ? k(i, j) : k(j, i); }
    double mu(int i, int j) const { return i <= j ? m(i, j) : m(j, i); }
};

enum { guard_values = 16 };

/* a, b: ncoor coordinates of node a and node b; params: nepar values of
 * element 2. model_ndof, model_nenode are the in-values of the counts; the
 * buffers hold (model_ndof·model_nenode)² values and are cleared. */
inline line_run run_line_element(element_routine f, int32_t ncoor, const double *a,
                                 const double *b, const std::vector<double> &params,
                                 int32_t model_ndof, int32_t model_nenode = 2)
{
    int32_t nepar = (int32_t)params.size();
    std::vector<double> xy(3 * (size_t)ncoor);
    for (int32_t i = 0; i < ncoor; i++) {
        xy[i] = 1000.0 + i;     /* node 1: decoy */
        xy[ncoor + i] = b[i];   /* node 2 */
        xy[2 * ncoor + i] = a[i]; /* node 3 */
    }
    std::vector<int32_t> km(2 * (size_t)model_nenode, 1);
    km[model_nenode] = 3;
    km[model_nenode + 1] = 2;
    std::vector<double> ep(2 * (size_t)nepar, 1e6); /* row 1: decoy */
    for (int32_t c = 0; c < nepar; c++)
        ep[nepar + c] = params[c];
    line_run r;
    size_t size = (size_t)(model_ndof * model_nenode) * (size_t)(model_ndof * model_nenode);
    r.ke.assign(size + guard_values, 0.0);
    r.me.assign(size + guard_values, 0.0);
    r.ndof = model_ndof;
    r.nodes = model_nenode;
    r.result = f(2, xy.data(), km.data(), ep.data(), model_nenode, ncoor, &r.ndof,
                 &r.nodes, nepar, r.ke.data(), r.me.data());
    r.nd = r.ndof * r.nodes;
    return r;
}

/* Largest |(A·u)_i| over rows for the symmetric matrix given by its upper
 * triangle, relative to the largest |A_ij|. */
inline double relative_residual(const line_run &r, const std::vector<double> &u)
{
    double amax = 0.0, rmax = 0.0;
    for (int i = 0; i < r.nd; i++) {
        double s = 0.0;
        for (int j = 0; j < r.nd; j++) {
            s += r.ku(i, j) * u[j];
            amax = std::fmax(amax, std::fabs(r.ku(i, j)));
        }
        rmax = std::fmax(rmax, std::fabs(s));
    }
    return rmax / amax;
}

/* Records the text-form notify calls. */
struct text_notes {
    static inline int count = 0;
    static inline const char *text_ptr = nullptr;
    static inline char title[128];
    static inline char text[msgbuf_size];
    static void on_text(const char *t, const char *x)
    {
        count++;
        text_ptr = x;
        std::strncpy(title, t, sizeof title - 1);
        std::strncpy(text, x, sizeof text - 1);
    }
    static void start()
    {
        count = 0;
        text_ptr = nullptr;
        title[0] = text[0] = 0;
        set_notify_observers(nullptr, on_text);
    }
    static void stop() { set_notify_observers(nullptr, nullptr); }
};

#endif
