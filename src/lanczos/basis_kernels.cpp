/* The dense products of the Lanczos basis V (n rows of stride ldv, k
 * columns) with small blocks. Every output entry is summed over its inner
 * index in ascending order, one term at a time, as the plain loops would
 * do; rows and columns are only taken side by side, so that the bits do not
 * depend on the tiling.
 *   C = Zᵀ·V      basis_coefficients: C is w rows of k (row j for vector j
 *                 of the block MZ, n rows of stride w), summed over the rows
 *   Z = Z − V·C   basis_subtract: CT is C transposed (k rows of w), each
 *                 entry of Z summed over the columns of V
 *   Y = V·S       basis_combine: ST is S transposed (k rows of q); Y is n
 *                 rows of stride ldy and may be V itself (then q <= k and
 *                 each row is read whole before it is written)
 * Each runs over chunks of rows of about interrupt_work multiply-adds (a
 * multiple of four rows, so that the rows taken side by side stay the same)
 * and, after each chunk, advances the caller's interrupt meter (NULL: none)
 * with interrupt_after on the caller's thread. A sum over the rows carries
 * on in C from one chunk to the next, still one row at a time in ascending
 * order, so the chunks change no bit. In the subtraction and the
 * combination a chunk is one region of the team (NULL: the caller alone),
 * in at most basis_parts blocks of rows (a row's entries never depend on
 * another row); the parts follow from the sizes alone, and no value depends
 * on them. The coefficients stay on the caller's thread: split by columns of
 * V their inner loops grow short and the parts took longer than the whole
 * (18 ms serial, 15 ms on 8 threads at n 42 018, k 118, w 8); split by rows
 * they would change the order of the sums. Each returns 1, or 0 as soon as
 * the poll says stop (the output then incomplete). */
#include "lanczos.h"

#include "base/base.h"
#include "base/thread_team.h"

namespace torvak {

/* The same code for the wider vector units of newer processors, chosen when
 * the module is loaded: additions and multiplications round alike at every
 * width (contraction stays off), so the bits do not change. */
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__) && defined(__linux__)
#define TORVAK_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TORVAK_CLONES
#endif

namespace {

/* Z rows kept in registers over the k columns, for W vectors. */
template <int W>
TORVAK_CLONES void subtract_rows(const double *V, int64_t ldv, int32_t k, const double *CT,
                                 int64_t r0, int64_t r1, double *Z)
{
    for (int64_t r = r0; r < r1; r++) {
        const double *v = V + r * ldv;
        double t[W];
        for (int j = 0; j < W; j++)
            t[j] = Z[r * W + j];
        for (int32_t i = 0; i < k; i++) {
            const double f = v[i];
            const double *c = CT + static_cast<int64_t>(i) * W;
            for (int j = 0; j < W; j++)
                t[j] = t[j] - f * c[j];
        }
        for (int j = 0; j < W; j++)
            Z[r * W + j] = t[j];
    }
}

void subtract_rows_any(const double *V, int64_t ldv, int32_t k, const double *CT, int32_t w,
                       int64_t r0, int64_t r1, double *Z)
{
    for (int64_t r = r0; r < r1; r++) {
        const double *v = V + r * ldv;
        double *z = Z + r * w;
        for (int32_t i = 0; i < k; i++) {
            const double f = v[i];
            const double *c = CT + static_cast<int64_t>(i) * w;
            for (int32_t j = 0; j < w; j++)
                z[j] = z[j] - f * c[j];
        }
    }
}

/* C += rows r0 … r1 − 1 of Zᵀ·V (r0 a multiple of four): four rows at a
 * time, each entry still taking them in ascending order, then the rows
 * beyond the last four. */
TORVAK_CLONES
void coefficient_rows(const double *V, int64_t ldv, int32_t k, const double *MZ, int32_t w,
                      int64_t r0, int64_t r1, double *C)
{
    int64_t r = r0;
    for (; r + 4 <= r1; r += 4) {
        const double *v0 = V + r * ldv, *v1 = v0 + ldv, *v2 = v1 + ldv, *v3 = v2 + ldv;
        for (int32_t j = 0; j < w; j++) {
            const double a0 = MZ[r * w + j], a1 = MZ[(r + 1) * w + j];
            const double a2 = MZ[(r + 2) * w + j], a3 = MZ[(r + 3) * w + j];
            double *c = C + static_cast<int64_t>(j) * k;
            for (int32_t i = 0; i < k; i++) {
                double t = c[i];
                t = t + a0 * v0[i];
                t = t + a1 * v1[i];
                t = t + a2 * v2[i];
                t = t + a3 * v3[i];
                c[i] = t;
            }
        }
    }
    for (; r < r1; r++) {
        const double *v = V + r * ldv;
        for (int32_t j = 0; j < w; j++) {
            const double a = MZ[r * w + j];
            double *c = C + static_cast<int64_t>(j) * k;
            for (int32_t i = 0; i < k; i++)
                c[i] = c[i] + a * v[i];
        }
    }
}

/* Rows r0 … r1 − 1 of Y = V·S (r0 a multiple of four): four rows by four
 * outputs side by side, each output summed over i ascending; work holds
 * the outputs of four rows, written once the rows have been read (Y may
 * be V). */
TORVAK_CLONES
void combine_rows(const double *V, int64_t ldv, int32_t k, const double *ST, int32_t q,
                  int64_t r0, int64_t r1, double *Y, int64_t ldy, double *work)
{
    for (int64_t r = r0; r < r1; r += 4) {
        const int64_t rows = r1 - r < 4 ? r1 - r : 4;
        const double *v[4];
        for (int64_t rr = 0; rr < 4; rr++)
            v[rr] = V + (r + (rr < rows ? rr : 0)) * ldv;
        int32_t j = 0;
        for (; j + 4 <= q; j += 4) {
            double t[4][4] = {};
            for (int32_t i = 0; i < k; i++) {
                const double *s = ST + static_cast<int64_t>(i) * q + j;
                for (int rr = 0; rr < 4; rr++) {
                    const double f = v[rr][i];
                    for (int jj = 0; jj < 4; jj++)
                        t[rr][jj] = t[rr][jj] + f * s[jj];
                }
            }
            for (int64_t rr = 0; rr < rows; rr++)
                for (int jj = 0; jj < 4; jj++)
                    work[rr * q + j + jj] = t[rr][jj];
        }
        for (; j < q; j++)
            for (int64_t rr = 0; rr < rows; rr++) {
                double t = 0.0;
                for (int32_t i = 0; i < k; i++)
                    t = t + v[rr][i] * ST[static_cast<int64_t>(i) * q + j];
                work[rr * q + j] = t;
            }
        for (int64_t rr = 0; rr < rows; rr++)
            for (int32_t jj = 0; jj < q; jj++)
                Y[(r + rr) * ldy + jj] = work[rr * q + jj];
    }
}

/* Calls rows(r0, r1) for the chunks of rows r0 … r1 − 1 of about
 * interrupt_work multiply-adds (row_work a row, a multiple of four rows) in
 * ascending order, metering each. Returns 1, or 0 as soon as the poll says
 * stop. */
template <typename Rows>
int32_t for_each_chunk(int64_t n, int64_t row_work, int64_t *meter, const Rows &rows)
{
    int64_t chunk = items_in_work(row_work, chunk_work()) / 4 * 4;
    if (chunk < 4)
        chunk = 4;
    for (int64_t r0 = 0; r0 < n; r0 += chunk) {
        const int64_t r1 = n - r0 < chunk ? n : r0 + chunk;
        rows(r0, r1);
        if (meter != nullptr && interrupt_after(meter, (r1 - r0) * row_work))
            return 0;
    }
    return 1;
}

/* One region of the team: part(p) for the parts p of a chunk. */
template <typename Part> struct region {
    const Part *part;
    static void run(void *context, int32_t p, int32_t)
    {
        (*static_cast<const region *>(context)->part)(p);
    }
};

template <typename Part> void run_parts(thread_team *team, int32_t parts, const Part &part)
{
    region<Part> r = {&part};
    thread_team_run(team, region<Part>::run, &r, parts);
}

/* Blocks of `items` split into at most basis_parts parts of a multiple of
 * `multiple` items each: the items of one part. */
int64_t part_size(int64_t items, int64_t multiple)
{
    int64_t size = (items + basis_parts - 1) / basis_parts;
    size = (size + multiple - 1) / multiple * multiple;
    return size > 0 ? size : multiple;
}

int32_t part_count(int64_t items, int64_t size)
{
    return static_cast<int32_t>((items + size - 1) / size);
}

} // namespace

int32_t basis_coefficients(const double *V, int64_t ldv, int32_t k, const double *MZ, int32_t w,
                           int64_t n, double *C, int64_t *meter)
{
    for (int64_t p = 0; p < static_cast<int64_t>(k) * w; p++)
        C[p] = 0.0;
    return for_each_chunk(n, static_cast<int64_t>(k) * w, meter, [&](int64_t r0, int64_t r1) {
        coefficient_rows(V, ldv, k, MZ, w, r0, r1, C);
    });
}

int32_t basis_subtract(const double *V, int64_t ldv, int32_t k, const double *CT, int32_t w,
                       int64_t n, double *Z, int64_t *meter, thread_team *team)
{
    return for_each_chunk(n, static_cast<int64_t>(k) * w, meter, [&](int64_t r0, int64_t r1) {
        const int64_t size = part_size(r1 - r0, 4);
        run_parts(team, part_count(r1 - r0, size), [&](int32_t p) {
            const int64_t a = r0 + p * size, b = r1 - a < size ? r1 : a + size;
            switch (w) {
            case 1: subtract_rows<1>(V, ldv, k, CT, a, b, Z); break;
            case 2: subtract_rows<2>(V, ldv, k, CT, a, b, Z); break;
            case 3: subtract_rows<3>(V, ldv, k, CT, a, b, Z); break;
            case 4: subtract_rows<4>(V, ldv, k, CT, a, b, Z); break;
            case 5: subtract_rows<5>(V, ldv, k, CT, a, b, Z); break;
            case 6: subtract_rows<6>(V, ldv, k, CT, a, b, Z); break;
            case 7: subtract_rows<7>(V, ldv, k, CT, a, b, Z); break;
            case 8: subtract_rows<8>(V, ldv, k, CT, a, b, Z); break;
            default: subtract_rows_any(V, ldv, k, CT, w, a, b, Z); break;
            }
        });
    });
}

int32_t basis_combine(const double *V, int64_t ldv, int32_t k, const double *ST, int32_t q,
                      int64_t n, double *Y, int64_t ldy, double *work, int64_t *meter,
                      thread_team *team)
{
    return for_each_chunk(n, static_cast<int64_t>(k) * q, meter, [&](int64_t r0, int64_t r1) {
        const int64_t size = part_size(r1 - r0, 4);
        run_parts(team, part_count(r1 - r0, size), [&](int32_t p) {
            const int64_t a = r0 + p * size, b = r1 - a < size ? r1 : a + size;
            combine_rows(V, ldv, k, ST, q, a, b, Y, ldy,
                         work + p * 4 * static_cast<int64_t>(q));
        });
    });
}

} // namespace torvak
