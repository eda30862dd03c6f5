/* L·D·Lᵀ of P·A·Pᵀ, A = K − σ·M (M NULL: A = K), on the supernodes of
 * K's symbolic factor, without pivoting: the factor of K (σ = 0) that the
 * solves use, and the pivots of the Sturm count.
 *   f          the symbolic factor: ordering Perm and supernodes (column
 *              ranges super, row lists s from pi, value layout px); read
 *   K, M       the pencil on their common pattern (M may be diagonal)
 *   sigma      the shift
 *   x, d       out: the values of L in f's layout (the diagonal places hold
 *              D) and the pivots; x cleared by the caller
 *   scale      NULL, or out: the sums of magnitudes of A's rows, cleared
 * Left-looking: supernode s gathers A's entries of its columns into its
 * block (the rows of the supernode, column by column), subtracts the
 * update L_d·D_d·L_dᵀ of every earlier supernode d whose rows meet its
 * columns (each d waits in the list of the next supernode it updates, its
 * updates summed column by column of d), and factorises its block column
 * by column: d_c = b_cc after the updates of the earlier columns, l_rc =
 * b_rc / d_c. Every value has one fixed order of its terms. A zero pivot is
 * not refused here (the callers' tests see it). The interrupt poll is
 * asked through a meter after every supernode. Returns 1, 0 when the poll
 * said stop, −1 when out of memory. */
#include "sparse.h"

#include <cmath>

#include "base/base.h"
#include "cholmod_scope.h"

namespace torvak {

#ifdef TORVAK_CHOLMOD

namespace {

/* The supernodal structure of the factor, read only. */
struct structure {
    int64_t n, nsuper;
    const int64_t *super, *pi, *px, *ls;
    int64_t xsize;
};

/* Work arrays of the factorisation, all from one list for the release. */
struct ldl_work {
    double *x = nullptr;         /* the factor's values, in f's layout (the caller's) */
    int64_t *pinv = nullptr;     /* factor column of each row of A */
    int64_t *map = nullptr;      /* local row of a row in the current supernode */
    int64_t *super_of = nullptr; /* supernode of each column */
    int64_t *head = nullptr;     /* first supernode waiting to update s */
    int64_t *next = nullptr;     /* the next one in its list */
    int64_t *from = nullptr;     /* the first row of d not yet applied */
    int64_t *a_start = nullptr;  /* A's lower triangle in factor order, by columns */
    int64_t *a_row = nullptr;
    double *a_val = nullptr;
    double *c = nullptr; /* one update */
    int64_t c_size = 0;
    double *t = nullptr; /* the scaled row of an update or a block: 2 per column */
};

void release(ldl_work &w)
{
    zero_free(w.pinv);
    zero_free(w.map);
    zero_free(w.super_of);
    zero_free(w.head);
    zero_free(w.next);
    zero_free(w.from);
    zero_free(w.a_start);
    zero_free(w.a_row);
    zero_free(w.a_val);
    zero_free(w.c);
    zero_free(w.t);
    w = ldl_work{};
}

/* A's entries as the lower triangle in factor order (column min(i, j), row
 * max(i, j)), and the magnitudes of A's rows in scale. */
void gather_a(const csc_view &K, const csc_view *M, double sigma, ldl_work &w, double *scale)
{
    const int64_t n = K.n;
    auto value = [&](int64_t j, int64_t p, int64_t last) {
        if (M == nullptr)
            return K.values[p];
        const double m = M->colptr != nullptr ? M->values[p] : p == last ? M->values[j] : 0.0;
        return K.values[p] - sigma * m;
    };
    for (int64_t j = 0; j < n; j++)
        for (int64_t p = K.colptr[j]; p < K.colptr[j + 1]; p++) {
            const int64_t a = w.pinv[K.rowidx[p]], b = w.pinv[j];
            w.a_start[(a < b ? a : b) + 1]++;
        }
    const bool scaled = scale != nullptr;
    for (int64_t j = 0; j < n; j++)
        w.a_start[j + 1] += w.a_start[j];
    for (int64_t j = 0; j < n; j++) {
        const int64_t last = K.colptr[j + 1] - 1;
        for (int64_t p = K.colptr[j]; p <= last; p++) {
            const int64_t i = K.rowidx[p];
            const double v = value(j, p, last);
            if (scaled) {
                scale[j] = scale[j] + std::fabs(v);
                if (i != j)
                    scale[i] = scale[i] + std::fabs(v);
            }
            const int64_t a = w.pinv[i], b = w.pinv[j];
            const int64_t col = a < b ? a : b, at = w.a_start[col]++;
            w.a_row[at] = a < b ? b : a;
            w.a_val[at] = v;
        }
    }
    for (int64_t j = n; j > 0; j--)
        w.a_start[j] = w.a_start[j - 1];
    w.a_start[0] = 0;
}

/* Subtracts from supernode s's block (b, nsrow rows) the update of the
 * earlier supernode d: rows from … end of d against its rows from … upto − 1
 * (those in s's columns k1 …). */
void apply_update(const structure &S, ldl_work &w, const double *d, int64_t s, int64_t dn,
                  int64_t from, int64_t upto, double *b)
{
    const int64_t k1 = S.super[s], nsrow = S.pi[s + 1] - S.pi[s];
    const int64_t d1 = S.super[dn], ncd = S.super[dn + 1] - d1;
    const int64_t nrow_d = S.pi[dn + 1] - S.pi[dn];
    const int64_t *rows = S.ls + S.pi[dn];
    const double *ld = w.x + S.px[dn];
    const int64_t m2 = nrow_d - from, m1 = upto - from;
    double *c = w.c;
    /* c(r, q) = Σ_col l(from + r, col)·(l(from + q, col)·d_col), r ≥ q,
     * each sum over the columns in order from 0.0. */
    int64_t q = 0;
#if defined(__GNUC__)
    typedef double d2 __attribute__((vector_size(16), aligned(8)));
    /* Two columns q, q + 1 and four rows at a time in registers. */
    double *t = w.t;
    for (; q + 1 < m1; q += 2) {
        /* l(from + q, col)·d_col and the same for q + 1, side by side. */
        for (int64_t col = 0; col < ncd; col++) {
            const double *lc = ld + col * nrow_d + from;
            t[2 * col] = lc[q] * d[d1 + col];
            t[2 * col + 1] = lc[q + 1] * d[d1 + col];
        }
        int64_t r = q;
        for (; r + 3 < m2; r += 4) {
            d2 a0 = {0, 0}, a1 = a0, b0 = a0, b1 = a0;
            for (int64_t col = 0; col < ncd; col++) {
                const double *lc = ld + col * nrow_d + from;
                const d2 u0 = {t[2 * col], t[2 * col]}, u1 = {t[2 * col + 1], t[2 * col + 1]};
                const d2 l01 = {lc[r], lc[r + 1]}, l23 = {lc[r + 2], lc[r + 3]};
                a0 = a0 + l01 * u0;
                a1 = a1 + l23 * u0;
                b0 = b0 + l01 * u1;
                b1 = b1 + l23 * u1;
            }
            double *cq = c + q * m2 + r, *cp = cq + m2;
            cq[0] = a0[0];
            cq[1] = a0[1];
            cq[2] = a1[0];
            cq[3] = a1[1];
            cp[0] = b0[0];
            cp[1] = b0[1];
            cp[2] = b1[0];
            cp[3] = b1[1];
        }
        for (; r < m2; r++)
            for (int64_t e = q; e <= q + 1; e++) {
                double sum = 0.0;
                for (int64_t col = 0; col < ncd; col++) {
                    const double *lc = ld + col * nrow_d + from;
                    sum = sum + lc[r] * (lc[e] * d[d1 + col]);
                }
                c[e * m2 + r] = sum;
            }
    }
#endif
    for (; q < m1; q++)
        for (int64_t r = q; r < m2; r++) {
            double sum = 0.0;
            for (int64_t col = 0; col < ncd; col++) {
                const double *lc = ld + col * nrow_d + from;
                sum = sum + lc[r] * (lc[q] * d[d1 + col]);
            }
            c[q * m2 + r] = sum;
        }
    for (int64_t q = 0; q < m1; q++) {
        double *bq = b + (rows[from + q] - k1) * nsrow;
        const double *cq = c + q * m2;
        for (int64_t r = q; r < m2; r++)
            bq[w.map[rows[from + r]]] -= cq[r];
    }
}

/* The block of supernode s (nsrow × nc, by columns) as L and D in place:
 * column c takes the updates of columns 0 … c − 1 of the block, then
 * d_c = b_cc and l_rc = b_rc / d_c below it. t: room for nc values. */
void factor_block(double *b, int64_t nsrow, int64_t nc, double *d, double *t)
{
    for (int64_t c = 0; c < nc; c++) {
        double *bc = b + c * nsrow;
        int64_t r = c;
        /* d_k·l(c, k) for the columns k before c, side by side. */
        for (int64_t k = 0; k < c; k++)
            t[k] = d[k] * b[k * nsrow + c];
#if defined(__GNUC__)
        typedef double d2 __attribute__((vector_size(16), aligned(8)));
        /* Eight rows at a time in registers, the columns k in order. */
        for (; r + 7 < nsrow; r += 8) {
            d2 a0 = {bc[r], bc[r + 1]}, a1 = {bc[r + 2], bc[r + 3]};
            d2 a2 = {bc[r + 4], bc[r + 5]}, a3 = {bc[r + 6], bc[r + 7]};
            for (int64_t k = 0; k < c; k++) {
                const double *bk = b + k * nsrow + r;
                const d2 u = {t[k], t[k]};
                const d2 l0 = {bk[0], bk[1]}, l1 = {bk[2], bk[3]};
                const d2 l2 = {bk[4], bk[5]}, l3 = {bk[6], bk[7]};
                a0 = a0 - l0 * u;
                a1 = a1 - l1 * u;
                a2 = a2 - l2 * u;
                a3 = a3 - l3 * u;
            }
            for (int v = 0; v < 2; v++) {
                bc[r + v] = a0[v];
                bc[r + 2 + v] = a1[v];
                bc[r + 4 + v] = a2[v];
                bc[r + 6 + v] = a3[v];
            }
        }
#endif
        for (; r < nsrow; r++) {
            double v = bc[r];
            for (int64_t k = 0; k < c; k++)
                v = v - b[k * nsrow + r] * t[k];
            bc[r] = v;
        }
        d[c] = bc[c];
        for (int64_t rr = c + 1; rr < nsrow; rr++)
            bc[rr] = bc[rr] / d[c];
    }
}

/* Columns of the widest supernode. */
int64_t widest(const structure &S)
{
    int64_t most = 1;
    for (int64_t s = 0; s < S.nsuper; s++)
        if (S.super[s + 1] - S.super[s] > most)
            most = S.super[s + 1] - S.super[s];
    return most;
}

/* Room for the largest update: rows of d from its first row below, times
 * its rows in one supernode. */
int64_t largest_update(const structure &S, const int64_t *super_of)
{
    int64_t most = 1;
    for (int64_t dn = 0; dn < S.nsuper; dn++) {
        const int64_t nc = S.super[dn + 1] - S.super[dn], nrow = S.pi[dn + 1] - S.pi[dn];
        const int64_t *rows = S.ls + S.pi[dn];
        for (int64_t from = nc; from < nrow;) {
            int64_t upto = from;
            const int64_t target = super_of[rows[from]];
            while (upto < nrow && super_of[rows[upto]] == target)
                upto = upto + 1;
            if ((nrow - from) * (upto - from) > most)
                most = (nrow - from) * (upto - from);
            from = upto;
        }
    }
    return most;
}

bool allocate(const structure &S, int64_t nnz, ldl_work &w)
{
    const int64_t n = S.n;
    w.pinv = static_cast<int64_t *>(zero_alloc(n, sizeof(int64_t)));
    w.map = static_cast<int64_t *>(zero_alloc(n, sizeof(int64_t)));
    w.super_of = static_cast<int64_t *>(zero_alloc(n, sizeof(int64_t)));
    w.head = static_cast<int64_t *>(zero_alloc(S.nsuper, sizeof(int64_t)));
    w.next = static_cast<int64_t *>(zero_alloc(S.nsuper, sizeof(int64_t)));
    w.from = static_cast<int64_t *>(zero_alloc(S.nsuper, sizeof(int64_t)));
    w.a_start = static_cast<int64_t *>(zero_alloc(n + 1, sizeof(int64_t)));
    w.a_row = static_cast<int64_t *>(zero_alloc(nnz, sizeof(int64_t)));
    w.a_val = static_cast<double *>(zero_alloc(nnz, sizeof(double)));
    return w.pinv && w.map && w.super_of && w.head && w.next && w.from && w.a_start &&
           w.a_row && w.a_val;
}

} // namespace

int32_t supernodal_ldl(const sparse_factor *f, const csc_view &K, const csc_view *M,
                       double sigma, double *x, double *d, double *scale)
{
    const cholmod_factor *L = f->L;
    const structure S = {f->n,
                         static_cast<int64_t>(L->nsuper),
                         static_cast<const int64_t *>(L->super),
                         static_cast<const int64_t *>(L->pi),
                         static_cast<const int64_t *>(L->px),
                         static_cast<const int64_t *>(L->s),
                         static_cast<int64_t>(L->xsize)};
    const int64_t n = S.n;
    const int64_t *perm = static_cast<const int64_t *>(L->Perm);
    ldl_work w;
    if (!allocate(S, K.colptr[n], w)) {
        release(w);
        return -1;
    }
    w.x = x;
    for (int64_t j = 0; j < n; j++)
        w.pinv[perm[j]] = j;
    for (int64_t s = 0; s < S.nsuper; s++) {
        for (int64_t j = S.super[s]; j < S.super[s + 1]; j++)
            w.super_of[j] = s;
        w.head[s] = -1;
    }
    w.c_size = largest_update(S, w.super_of);
    w.c = static_cast<double *>(zero_alloc(w.c_size, sizeof(double)));
    w.t = static_cast<double *>(zero_alloc(2 * widest(S), sizeof(double)));
    if (w.c == nullptr || w.t == nullptr) {
        release(w);
        return -1;
    }
    gather_a(K, M, sigma, w, scale);

    int64_t meter = 0;
    for (int64_t s = 0; s < S.nsuper; s++) {
        const int64_t k1 = S.super[s], k2 = S.super[s + 1], nc = k2 - k1;
        const int64_t nsrow = S.pi[s + 1] - S.pi[s];
        const int64_t *rows = S.ls + S.pi[s];
        double *b = w.x + S.px[s];
        for (int64_t r = 0; r < nsrow; r++)
            w.map[rows[r]] = r;
        for (int64_t j = k1; j < k2; j++)
            for (int64_t p = w.a_start[j]; p < w.a_start[j + 1]; p++)
                b[(j - k1) * nsrow + w.map[w.a_row[p]]] += w.a_val[p];
        int64_t work = nsrow * nc * nc;
        for (int64_t dn = w.head[s]; dn >= 0;) {
            const int64_t later = w.next[dn];
            const int64_t nrow_d = S.pi[dn + 1] - S.pi[dn];
            const int64_t *rows_d = S.ls + S.pi[dn];
            const int64_t from = w.from[dn];
            int64_t upto = from;
            while (upto < nrow_d && rows_d[upto] < k2)
                upto = upto + 1;
            apply_update(S, w, d, s, dn, from, upto, b);
            work = work + (nrow_d - from) * (upto - from) * (S.super[dn + 1] - S.super[dn]);
            w.from[dn] = upto;
            if (upto < nrow_d) {
                const int64_t target = w.super_of[rows_d[upto]];
                w.next[dn] = w.head[target];
                w.head[target] = dn;
            }
            dn = later;
        }
        factor_block(b, nsrow, nc, d + k1, w.t);
        if (nsrow > nc) {
            w.from[s] = nc;
            const int64_t target = w.super_of[rows[nc]];
            w.next[s] = w.head[target];
            w.head[target] = s;
        }
        if (interrupt_after(&meter, work)) {
            release(w);
            return 0;
        }
    }
    release(w);
    return 1;
}

#endif

} // namespace torvak
