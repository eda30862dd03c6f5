/* Test helper: a result_output that creates plain matrices in memory. */
#ifndef TORVAK_TEST_PLAIN_RESULTS_H
#define TORVAK_TEST_PLAIN_RESULTS_H

#include <cstdint>
#include <vector>

#include "base/base.h"
#include "gateway/gateway.h"

struct plain_matrix {
    bool created = false;
    int64_t rows = 0, cols = 0;
    std::vector<double> data; /* column-major */
};

struct plain_results {
    plain_matrix outputs[3];
    result_output sink() { return {this, create, alloc, release}; }

    static double *create(void *ctx, int32_t slot, int64_t rows, int64_t cols)
    {
        plain_matrix &m = static_cast<plain_results *>(ctx)->outputs[slot];
        m.created = true;
        m.rows = rows;
        m.cols = cols;
        m.data.assign(static_cast<size_t>(rows * cols), 0.0);
        return m.data.data();
    }
    static double *alloc(void *, int64_t count)
    {
        return static_cast<double *>(zero_alloc(count, sizeof(double)));
    }
    static void release(void *, double *p) { zero_free(p); }
};

#endif
