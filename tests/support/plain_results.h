/* Test helper: a result_output that creates plain matrices in memory. */
#ifndef TORVAK_TEST_PLAIN_RESULTS_H
#define TORVAK_TEST_PLAIN_RESULTS_H

#include <cstdint>
#include <string>
#include <vector>

#include "base/base.h"
#include "gateway/gateway.h"

using namespace torvak;

/* Keeps results written through a result_output in ordinary vectors, so that a test can read them
   afterwards. sink() passes the object's own address as the context, and the callbacks that store
   something cast it back to find their slot or field. The pointers they return lead into these
   vectors, so the object must stay alive and in place while the sink is in use. */
struct plain_matrix {
    bool created = false;
    int64_t rows = 0, cols = 0;
    std::vector<double> data; /* column-major */
};

/* A field of the fourth output: a matrix, a text or a sparse matrix. */
struct plain_field {
    bool set = false;
    /* For a sparse field, data holds just the stored values, in step with ir, not rows * cols
       entries. */
    plain_matrix matrix;
    std::string text;
    std::vector<int64_t> jc, ir; /* sparse: column starts and rows */
};

struct plain_results {
    plain_matrix outputs[3];
    bool info_created = false;
    plain_field info[info_field_count];
    result_output sink()
    {
        return {this, create, alloc, release, info_matrix, info_text, info_sparse};
    }

    static double *create(void *ctx, int32_t slot, int64_t rows, int64_t cols)
    {
        plain_matrix &m = static_cast<plain_results *>(ctx)->outputs[slot];
        m.created = true;
        m.rows = rows;
        m.cols = cols;
        /* Zero-fills; a second request for the same slot may invalidate the pointer given out
           before. */
        m.data.assign(static_cast<size_t>(rows * cols), 0.0);
        return m.data.data();
    }
    /* Not recorded here: the caller must hand the block back through release, which pairs
       zero_free with zero_alloc. */
    static double *alloc(void *, int64_t count)
    {
        return static_cast<double *>(zero_alloc(count, sizeof(double)));
    }
    static void release(void *, double *p) { zero_free(p); }

    static plain_field &field(void *ctx, int32_t f)
    {
        plain_results *r = static_cast<plain_results *>(ctx);
        r->info_created = true;
        r->info[f].set = true;
        return r->info[f];
    }
    static double *info_matrix(void *ctx, int32_t f, int64_t rows, int64_t cols)
    {
        plain_field &p = field(ctx, f);
        p.matrix.created = true;
        p.matrix.rows = rows;
        p.matrix.cols = cols;
        p.matrix.data.assign(static_cast<size_t>(rows * cols), 0.0);
        return p.matrix.data.data();
    }
    static int32_t info_text(void *ctx, int32_t f, const char *text)
    {
        field(ctx, f).text = text;
        return 1;
    }
    static int32_t info_sparse(void *ctx, int32_t f, int64_t order, int64_t count, int64_t **jc,
                               int64_t **ir, double **pr)
    {
        plain_field &p = field(ctx, f);
        p.matrix.created = true;
        p.matrix.rows = order;
        p.matrix.cols = order;
        p.matrix.data.assign(static_cast<size_t>(count), 0.0);
        /* One start per column plus an end mark: order 3 with 5 entries gives 4 starts, 5 rows and
           5 values, all zero until the caller fills them. */
        p.jc.assign(static_cast<size_t>(order + 1), 0);
        p.ir.assign(static_cast<size_t>(count), 0);
        *jc = p.jc.data();
        *ir = p.ir.data();
        *pr = p.matrix.data.data();
        return 1;
    }
};

#endif
