/* X = K⁻¹·B with the factor P·K·Pᵀ = L·D·Lᵀ on row-major blocks.
 *   f      the numeric factor (sparse_factorise), read only but for its work
 *          array
 *   B      n rows of w values (stride w), read only
 *   X      out: the same shape; may be B
 *   w      vectors, at least 1
 *   meter  NULL, or the interrupt meter, advanced on the caller's thread by
 *          the multiply-adds of every supernode
 * The block is gathered in the factor's order (y_k = b_{Perm[k]}), then
 * L·z = y supernode by supernode, a panel of panel_columns columns at a
 * time (the panel's unit triangle column by column, then each later row's
 * sum over the panel's columns subtracted once), z divided by D, Lᵀ·x = z
 * from the last supernode and panel up (each column's sum over the rows
 * after its panel, then the panel's triangle), and scattered back. The w values of a row lie side by side, so each update
 * runs across the vectors: every value keeps one fixed order of its terms,
 * whatever w is, and no BLAS is called. Returns 1, or 0 when the work array
 * cannot be obtained or the poll said stop. */
#include "sparse.h"

#include "base/base.h"
#include "cholmod_scope.h"

namespace torvak {

#ifdef TORVAK_CHOLMOD

namespace {

/* One supernode: columns k1 … k1 + nc − 1, nsrow rows (the first nc its own
 * columns, then the rows below), the values column by column. */
struct supernode {
    int64_t k1, nc, nsrow;
    const int64_t *rows;
    const double *l;
};
supernode supernode_of(const sparse_factor *f, int64_t s)
{
    const cholmod_factor *L = f->L;
    const int64_t *super = static_cast<const int64_t *>(L->super);
    const int64_t *pi = static_cast<const int64_t *>(L->pi);
    const int64_t *px = static_cast<const int64_t *>(L->px);
    return {super[s], super[s + 1] - super[s], pi[s + 1] - pi[s],
            static_cast<const int64_t *>(L->s) + pi[s], f->x + px[s]};
}

/* t_r = Σ_c l(r0 + r, c)·z_c over the panel of columns c0 … c1 − 1 for
 * the rows r0 … nsrow − 1 of the supernode, each sum over the columns in
 * order, z_c being the row k1 + c of y. The w = 8 kernel takes two rows at
 * a time in registers (GCC and Clang vectors); its sums are the loops'. */
void panel_times(const supernode &S, int64_t c0, int64_t c1, int64_t r0, const double *y,
                 int32_t w, double *t)
{
    const int64_t nc = r0 - c0, nsrow = S.nsrow, below = nsrow - r0;
    const double *z = y + (S.k1 + c0) * w;
    const double *l0c = S.l + c0 * nsrow + c0;
    const int64_t cols = c1 - c0;
    int64_t r = 0;
#if defined(__GNUC__)
    typedef double d2 __attribute__((vector_size(16), aligned(8)));
    if (w == 8)
        for (; r + 1 < below; r += 2) {
            d2 a0 = {0, 0}, a1 = a0, a2 = a0, a3 = a0, b0 = a0, b1 = a0, b2 = a0, b3 = a0;
            for (int64_t c = 0; c < cols; c++) {
                const d2 *zc = reinterpret_cast<const d2 *>(z + c * 8);
                const double *l = l0c + c * nsrow + nc + r;
                const d2 l0 = {l[0], l[0]}, l1 = {l[1], l[1]};
                a0 = a0 + l0 * zc[0];
                a1 = a1 + l0 * zc[1];
                a2 = a2 + l0 * zc[2];
                a3 = a3 + l0 * zc[3];
                b0 = b0 + l1 * zc[0];
                b1 = b1 + l1 * zc[1];
                b2 = b2 + l1 * zc[2];
                b3 = b3 + l1 * zc[3];
            }
            d2 *tr = reinterpret_cast<d2 *>(t + r * 8);
            tr[0] = a0;
            tr[1] = a1;
            tr[2] = a2;
            tr[3] = a3;
            tr[4] = b0;
            tr[5] = b1;
            tr[6] = b2;
            tr[7] = b3;
        }
#endif
    for (; r < below; r++) {
        double *__restrict tr = t + r * w;
        for (int32_t v = 0; v < w; v++)
            tr[v] = 0.0;
        for (int64_t c = 0; c < cols; c++) {
            const double l = l0c[c * nsrow + nc + r];
            const double *__restrict zc = z + c * w;
            for (int32_t v = 0; v < w; v++)
                tr[v] = tr[v] + l * zc[v];
        }
    }
}

/* s_c = Σ_r l(r0 + r, c)·g_r for the panel's columns c0 … c1 − 1 over the
 * rows r0 … nsrow − 1, each sum over the rows in order; g holds those rows
 * of x side by side, sums the panel's rows. Two columns at a time for
 * w = 8, with the same sums. */
void panel_sums(const supernode &S, int64_t c0, int64_t c1, int64_t r0, const double *g,
                int32_t w, double *sums)
{
    const int64_t nsrow = S.nsrow, below = nsrow - r0, nc = c1 - c0;
    const double *lp = S.l + c0 * nsrow + r0;
    int64_t c = 0;
#if defined(__GNUC__)
    typedef double d2 __attribute__((vector_size(16), aligned(8)));
    if (w == 8)
        for (; c + 1 < nc; c += 2) {
            d2 a0 = {0, 0}, a1 = a0, a2 = a0, a3 = a0, b0 = a0, b1 = a0, b2 = a0, b3 = a0;
            const double *la = lp + c * nsrow, *lb = la + nsrow;
            for (int64_t r = 0; r < below; r++) {
                const d2 *gr = reinterpret_cast<const d2 *>(g + r * 8);
                const d2 l0 = {la[r], la[r]}, l1 = {lb[r], lb[r]};
                a0 = a0 + l0 * gr[0];
                a1 = a1 + l0 * gr[1];
                a2 = a2 + l0 * gr[2];
                a3 = a3 + l0 * gr[3];
                b0 = b0 + l1 * gr[0];
                b1 = b1 + l1 * gr[1];
                b2 = b2 + l1 * gr[2];
                b3 = b3 + l1 * gr[3];
            }
            d2 *sc = reinterpret_cast<d2 *>(sums + c * 8);
            sc[0] = a0;
            sc[1] = a1;
            sc[2] = a2;
            sc[3] = a3;
            sc[4] = b0;
            sc[5] = b1;
            sc[6] = b2;
            sc[7] = b3;
        }
#endif
    for (; c < nc; c++) {
        double *__restrict sc = sums + c * w;
        for (int32_t v = 0; v < w; v++)
            sc[v] = 0.0;
        const double *l = lp + c * nsrow;
        for (int64_t r = 0; r < below; r++) {
            const double *__restrict gr = g + r * w;
            for (int32_t v = 0; v < w; v++)
                sc[v] = sc[v] + l[r] * gr[v];
        }
    }
}

/* Columns of a panel: the triangle of a supernode is solved a panel at a
 * time, the rows after a panel updated by one sum over its columns. */
constexpr int64_t panel_columns = 16;

/* The row of y of row r of the supernode: its own columns first, then the
 * rows below. */
inline double *row_of(const supernode &S, double *y, int64_t r, int32_t w)
{
    return y + (r < S.nc ? S.k1 + r : S.rows[r]) * w;
}

/* L·z = y on supernode s (unit diagonal), panel by panel: the panel's own
 * triangle column by column, then every row after the panel (in the
 * supernode's triangle and below it) less its sum over the panel's columns
 * (panel_times). t: room for nsrow rows. */
void forward_supernode(const supernode &S, double *y, int32_t w, double *t)
{
    const int64_t nc = S.nc, nsrow = S.nsrow;
    for (int64_t c0 = 0; c0 < nc; c0 += panel_columns) {
        const int64_t c1 = c0 + panel_columns < nc ? c0 + panel_columns : nc;
        for (int64_t c = c0; c < c1; c++) {
            const double *col = S.l + c * nsrow;
            const double *__restrict zc = y + (S.k1 + c) * w;
            for (int64_t r = c + 1; r < c1; r++) {
                double *__restrict yr = y + (S.k1 + r) * w;
                for (int32_t v = 0; v < w; v++)
                    yr[v] = yr[v] - col[r] * zc[v];
            }
        }
        panel_times(S, c0, c1, c1, y, w, t);
        for (int64_t r = c1; r < nsrow; r++) {
            double *__restrict yi = row_of(S, y, r, w);
            const double *__restrict tr = t + (r - c1) * w;
            for (int32_t v = 0; v < w; v++)
                yi[v] = yi[v] - tr[v];
        }
    }
}

/* Lᵀ·x = z on supernode s (unit diagonal), from the last panel up: the
 * rows after the panel gathered into g, the panel's columns less their sums
 * over them (panel_sums), then the panel's own triangle from its last
 * column up. g: room for nsrow + panel_columns rows. */
void backward_supernode(const supernode &S, double *y, int32_t w, double *g)
{
    const int64_t nc = S.nc, nsrow = S.nsrow;
    const int64_t last = nc > 0 ? (nc - 1) / panel_columns * panel_columns : 0;
    for (int64_t c0 = last; c0 >= 0 && nc > 0; c0 -= panel_columns) {
        const int64_t c1 = c0 + panel_columns < nc ? c0 + panel_columns : nc;
        for (int64_t r = c1; r < nsrow; r++) {
            const double *__restrict xi = row_of(S, y, r, w);
            double *__restrict gr = g + (r - c1) * w;
            for (int32_t v = 0; v < w; v++)
                gr[v] = xi[v];
        }
        double *sums = g + (nsrow - c1) * w;
        panel_sums(S, c0, c1, c1, g, w, sums);
        for (int64_t c = c1 - 1; c >= c0; c--) {
            const double *col = S.l + c * nsrow;
            double *__restrict zc = y + (S.k1 + c) * w;
            const double *__restrict sc = sums + (c - c0) * w;
            for (int32_t v = 0; v < w; v++)
                zc[v] = zc[v] - sc[v];
            for (int64_t r = c + 1; r < c1; r++) {
                const double *__restrict xr = y + (S.k1 + r) * w;
                for (int32_t v = 0; v < w; v++)
                    zc[v] = zc[v] - col[r] * xr[v];
            }
        }
    }
}

/* The three sweeps. Returns 0 when the poll said stop. */
int32_t sweeps(const sparse_factor *f, double *y, int32_t w, double *t, int64_t *meter)
{
    const int64_t count = static_cast<int64_t>(f->L->nsuper);
    for (int64_t s = 0; s < count; s++) {
        const supernode S = supernode_of(f, s);
        forward_supernode(S, y, w, t);
        if (meter != nullptr && interrupt_after(meter, S.nc * S.nsrow * w))
            return 0;
    }
    for (int64_t j = 0; j < f->n; j++) {
        double *__restrict yj = y + j * w;
        for (int32_t v = 0; v < w; v++)
            yj[v] = yj[v] / f->d[j];
    }
    for (int64_t s = count - 1; s >= 0; s--) {
        const supernode S = supernode_of(f, s);
        backward_supernode(S, y, w, t);
        if (meter != nullptr && interrupt_after(meter, S.nc * S.nsrow * w))
            return 0;
    }
    return 1;
}

/* Rows of the tallest supernode. */
int64_t tallest(const cholmod_factor *L)
{
    int64_t most = 0;
    const int64_t *pi = static_cast<const int64_t *>(L->pi);
    for (size_t s = 0; s < L->nsuper; s++)
        if (pi[s + 1] - pi[s] > most)
            most = pi[s + 1] - pi[s];
    return most;
}

} // namespace

int32_t sparse_solve(sparse_factor *f, const double *B, double *X, int32_t w, int64_t *meter)
{
    const int64_t n = f->n;
    const cholmod_factor *L = f->L;
    const int64_t size = (n + tallest(L) + panel_columns) * w;
    if (f->work_size < size) {
        zero_free(f->work);
        f->work = static_cast<double *>(zero_alloc(size, sizeof(double)));
        f->work_size = f->work != nullptr ? size : 0;
        if (f->work == nullptr)
            return 0;
    }
    const int64_t *perm = static_cast<const int64_t *>(L->Perm);
    double *y = f->work;
    for (int64_t k = 0; k < n; k++)
        for (int32_t v = 0; v < w; v++)
            y[k * w + v] = B[perm[k] * w + v];
    if (!sweeps(f, y, w, y + n * w, meter))
        return 0;
    for (int64_t k = 0; k < n; k++)
        for (int32_t v = 0; v < w; v++)
            X[perm[k] * w + v] = y[k * w + v];
    return 1;
}

#else

int32_t sparse_solve(sparse_factor *, const double *, double *, int32_t, int64_t *)
{
    return 0;
}

#endif

} // namespace torvak
