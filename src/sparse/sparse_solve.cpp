/* X = K⁻¹·B with CHOLMOD's factor P·K·Pᵀ = L·Lᵀ, on row-major blocks.
 *   f      the numeric factor (LLᵀ, simplicial or supernodal), read only but
 *          for its work array
 *   B      n rows of w values (stride w), read only
 *   X      out: the same shape; may be B
 *   w      vectors, at least 1
 *   meter  NULL, or the interrupt meter, advanced on the caller's thread by
 *          the multiply-adds of every column of L
 * The block is gathered in the factor's order (y_k = b_{Perm[k]}), then
 * L·z = y column by column (z_j = y_j / l_jj, then y_i −= l_ij·z_j for the
 * rows below, in the column's order) and Lᵀ·x = z from the last column up
 * (z_j −= l_ij·x_i over the rows below in their order, then x_j = z_j /
 * l_jj), and scattered back. The w values of a row lie side by side, so each
 * update runs across the vectors: every value keeps one fixed order of its
 * terms, whatever w is. The loops read CHOLMOD's factor in place; they call
 * no BLAS, so a host BLAS with threads changes no bit. Returns 1, or 0 when
 * the work array cannot be obtained or the poll said stop. */
#include "sparse.h"

#include "base/base.h"
#include "cholmod_scope.h"

namespace torvak {

#ifdef TORVAK_CHOLMOD

namespace {

/* One column of L: its diagonal, then `below` entries under it at rows
 * rows[0 … below − 1] with values l[0 … below − 1]. */
struct column {
    double diagonal;
    const int64_t *rows;
    const double *l;
    int64_t below;
};

/* Column j of a simplicial L. */
column column_of(const cholmod_factor *L, int64_t j)
{
    const double *x = static_cast<const double *>(L->x);
    const int64_t *p = static_cast<const int64_t *>(L->p);
    const int64_t *i = static_cast<const int64_t *>(L->i);
    const int64_t *nz = static_cast<const int64_t *>(L->nz);
    return {x[p[j]], i + p[j] + 1, x + p[j] + 1, nz[j] - 1};
}

/* The vectors' loops with a width the compiler knows (W > 0), or w. */
template <int32_t W> void forward_column(const column &c, double *y, int64_t j, int32_t w)
{
    if (W > 0)
        w = W;
    double *__restrict zj = y + j * w;
    for (int32_t v = 0; v < w; v++)
        zj[v] = zj[v] / c.diagonal;
    for (int64_t e = 0; e < c.below; e++) {
        double *__restrict yi = y + c.rows[e] * w;
        const double l = c.l[e];
        for (int32_t v = 0; v < w; v++)
            yi[v] = yi[v] - l * zj[v];
    }
}

template <int32_t W> void backward_column(const column &c, double *y, int64_t j, int32_t w)
{
    if (W > 0)
        w = W;
    double *__restrict zj = y + j * w;
    for (int64_t e = 0; e < c.below; e++) {
        const double *__restrict xi = y + c.rows[e] * w;
        const double l = c.l[e];
        for (int32_t v = 0; v < w; v++)
            zj[v] = zj[v] - l * xi[v];
    }
    for (int32_t v = 0; v < w; v++)
        zj[v] = zj[v] / c.diagonal;
}

/* Both sweeps over the columns of a simplicial L. Returns 0 when the poll
 * said stop. */
template <int32_t W>
int32_t simplicial_sweeps(const cholmod_factor *L, double *y, int64_t n, int32_t w,
                          int64_t *meter)
{
    for (int64_t j = 0; j < n; j++) {
        const column c = column_of(L, j);
        forward_column<W>(c, y, j, w);
        if (meter != nullptr && interrupt_after(meter, (c.below + 1) * w))
            return 0;
    }
    for (int64_t j = n - 1; j >= 0; j--) {
        const column c = column_of(L, j);
        backward_column<W>(c, y, j, w);
        if (meter != nullptr && interrupt_after(meter, (c.below + 1) * w))
            return 0;
    }
    return 1;
}

/* One supernode: columns k1 … k1 + nc − 1, nsrow rows (the first nc its own
 * columns, then the rows below), the values column by column. */
struct supernode {
    int64_t k1, nc, nsrow;
    const int64_t *rows;
    const double *l;
};
supernode supernode_of(const cholmod_factor *L, int64_t s)
{
    const int64_t *super = static_cast<const int64_t *>(L->super);
    const int64_t *pi = static_cast<const int64_t *>(L->pi);
    const int64_t *px = static_cast<const int64_t *>(L->px);
    return {super[s], super[s + 1] - super[s], pi[s + 1] - pi[s],
            static_cast<const int64_t *>(L->s) + pi[s], static_cast<const double *>(L->x) + px[s]};
}

/* t_r = Σ_c l(nc + r, c)·z_c for the rows below the supernode's triangle,
 * each sum over the columns in order, z_c being the rows k1 + c of y.
 * The w = 8 kernel takes two rows at a time in registers (GCC and Clang
 * vectors); its sums are the same as the loops'. */
void below_times(const supernode &S, const double *y, int32_t w, double *t)
{
    const int64_t nc = S.nc, nsrow = S.nsrow, below = nsrow - nc;
    const double *z = y + S.k1 * w;
    int64_t r = 0;
#if defined(__GNUC__)
    typedef double d2 __attribute__((vector_size(16), aligned(8)));
    if (w == 8)
        for (; r + 1 < below; r += 2) {
            d2 a0 = {0, 0}, a1 = a0, a2 = a0, a3 = a0, b0 = a0, b1 = a0, b2 = a0, b3 = a0;
            for (int64_t c = 0; c < nc; c++) {
                const d2 *zc = reinterpret_cast<const d2 *>(z + c * 8);
                const double *l = S.l + c * nsrow + nc + r;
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
        for (int64_t c = 0; c < nc; c++) {
            const double l = S.l[c * nsrow + nc + r];
            const double *__restrict zc = z + c * w;
            for (int32_t v = 0; v < w; v++)
                tr[v] = tr[v] + l * zc[v];
        }
    }
}

/* s_c = Σ_r l(nc + r, c)·g_r for the supernode's columns, each sum over the
 * rows below in order; g holds those rows of x side by side. Two columns
 * at a time for w = 8, with the same sums. */
void column_sums(const supernode &S, const double *g, int32_t w, double *sums)
{
    const int64_t nc = S.nc, nsrow = S.nsrow, below = nsrow - nc;
    int64_t c = 0;
#if defined(__GNUC__)
    typedef double d2 __attribute__((vector_size(16), aligned(8)));
    if (w == 8)
        for (; c + 1 < nc; c += 2) {
            d2 a0 = {0, 0}, a1 = a0, a2 = a0, a3 = a0, b0 = a0, b1 = a0, b2 = a0, b3 = a0;
            const double *la = S.l + c * nsrow + nc, *lb = la + nsrow;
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
        const double *l = S.l + c * nsrow + nc;
        for (int64_t r = 0; r < below; r++) {
            const double *__restrict gr = g + r * w;
            for (int32_t v = 0; v < w; v++)
                sc[v] = sc[v] + l[r] * gr[v];
        }
    }
}

/* L·z = y on supernode s: its triangle column by column, then the rows
 * below it, each sum over the columns (below_times) subtracted once.
 * t: room for nsrow − nc rows. */
void forward_supernode(const supernode &S, double *y, int32_t w, double *t)
{
    const int64_t nc = S.nc, nsrow = S.nsrow, below = nsrow - nc;
    for (int64_t c = 0; c < nc; c++) {
        const double *col = S.l + c * nsrow;
        double *__restrict zc = y + (S.k1 + c) * w;
        for (int32_t v = 0; v < w; v++)
            zc[v] = zc[v] / col[c];
        for (int64_t r = c + 1; r < nc; r++) {
            double *__restrict yr = y + (S.k1 + r) * w;
            for (int32_t v = 0; v < w; v++)
                yr[v] = yr[v] - col[r] * zc[v];
        }
    }
    below_times(S, y, w, t);
    for (int64_t r = 0; r < below; r++) {
        double *__restrict yi = y + S.rows[nc + r] * w;
        const double *__restrict tr = t + r * w;
        for (int32_t v = 0; v < w; v++)
            yi[v] = yi[v] - tr[v];
    }
}

/* Lᵀ·x = z on supernode s: the rows below gathered into g, every column's
 * sum over them (column_sums), then from the last column up that sum
 * subtracted, its triangle and its division. g: room for nsrow rows. */
void backward_supernode(const supernode &S, double *y, int32_t w, double *g)
{
    const int64_t nc = S.nc, nsrow = S.nsrow, below = nsrow - nc;
    for (int64_t r = 0; r < below; r++) {
        const double *__restrict xi = y + S.rows[nc + r] * w;
        double *__restrict gr = g + r * w;
        for (int32_t v = 0; v < w; v++)
            gr[v] = xi[v];
    }
    double *sums = g + below * w;
    column_sums(S, g, w, sums);
    for (int64_t c = nc - 1; c >= 0; c--) {
        const double *col = S.l + c * nsrow;
        double *__restrict zc = y + (S.k1 + c) * w;
        const double *__restrict sc = sums + c * w;
        for (int32_t v = 0; v < w; v++)
            zc[v] = zc[v] - sc[v];
        for (int64_t r = c + 1; r < nc; r++) {
            const double *__restrict xr = y + (S.k1 + r) * w;
            for (int32_t v = 0; v < w; v++)
                zc[v] = zc[v] - col[r] * xr[v];
        }
        for (int32_t v = 0; v < w; v++)
            zc[v] = zc[v] / col[c];
    }
}

int32_t supernodal_sweeps(const cholmod_factor *L, double *y, int32_t w, double *t,
                          int64_t *meter)
{
    const int64_t count = static_cast<int64_t>(L->nsuper);
    for (int64_t s = 0; s < count; s++) {
        const supernode S = supernode_of(L, s);
        forward_supernode(S, y, w, t);
        if (meter != nullptr && interrupt_after(meter, S.nc * S.nsrow * w))
            return 0;
    }
    for (int64_t s = count - 1; s >= 0; s--) {
        const supernode S = supernode_of(L, s);
        backward_supernode(S, y, w, t);
        if (meter != nullptr && interrupt_after(meter, S.nc * S.nsrow * w))
            return 0;
    }
    return 1;
}

template <int32_t W>
int32_t sweeps(const cholmod_factor *L, double *y, int64_t n, int32_t w, double *t,
               int64_t *meter)
{
    return L->is_super ? supernodal_sweeps(L, y, w, t, meter)
                       : simplicial_sweeps<W>(L, y, n, w, meter);
}

/* Rows of the tallest supernode (0: simplicial). */
int64_t tallest(const cholmod_factor *L)
{
    int64_t most = 0;
    if (!L->is_super)
        return 0;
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
    const int64_t size = (n + tallest(L)) * w;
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
    double *t = y + n * w;
    const int32_t swept = w == 8   ? sweeps<8>(L, y, n, w, t, meter)
                          : w == 4 ? sweeps<4>(L, y, n, w, t, meter)
                          : w == 2 ? sweeps<2>(L, y, n, w, t, meter)
                                   : sweeps<0>(L, y, n, w, t, meter);
    if (!swept)
        return 0;
    for (int64_t k = 0; k < n; k++)
        for (int32_t v = 0; v < w; v++)
            X[perm[k] * w + v] = y[k * w + v];
    return 1;
}

#else

int32_t sparse_solve(sparse_factor *, const double *, double *, int32_t, int64_t *) { return 0; }

#endif

} // namespace torvak
