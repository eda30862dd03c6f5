/* First half of a call of torvak_eigs: the checks of K, M and k in a fixed
 * order, and K and M by their upper triangles.
 *   nlhs, nrhs, args   as the adapter gives them, the options struct taken
 *                      off: K, M, k
 *   p        out: the order, k and the upper triangles (all or nothing)
 *   error    out: the identifier and message of the first failed check
 * The order: outputs, inputs; K (numeric, real, square, not empty), M (the
 * same, of K's order) and k (1 × 1) by their shapes; k's value; K's values
 * (finite, then symmetric); M's values (finite, symmetric, no diagonal
 * below zero). A full input is read in place, a sparse one by its entries
 * alone: it is never made full. Symmetric means within symmetry_tolerance
 * of the largest magnitude; the upper triangle keeps the values that are
 * not zero, so a full matrix and its sparse form give the same triangle. */
#include "gateway.h"

#include <cmath>
#include <cstdio>

#include "base/base.h"

namespace torvak {

namespace {

const char text_outputs[] = "Hoechstens drei Ausgabewerte werden von torvak_eigs erzeugt.";
const char text_inputs[] = "torvak_eigs erwartet drei Eingabewerte K, M und k (und eine "
                           "Optionsstruktur).";
const char text_k_square[] = "K muss eine quadratische, nicht leere Matrix sein.";
const char text_k[] = "k muss eine nichtnegative ganze Zahl (ein Skalar) sein.";
const char text_order[] = "Die Ordnung von K ist fuer torvak_eigs zu gross (hoechstens "
                          "2147483647).";

/* The names of the arguments in the messages. */
const char *const arg_names[eigs_inputs] = {"K", "M", "k"};

/* 1 when argument `number` (1-based) is numeric and real, so that its shape
 * may be checked; otherwise 0 with the message naming it. */
int32_t readable(const eigs_arg &a, int32_t number, call_error *error)
{
    if (a.state != arg_complex && a.state != arg_not_numeric)
        return 1;
    error->id = id_eigs_not_numeric;
    std::snprintf(error->text, sizeof error->text,
                  a.state == arg_complex
                      ? "Eingabewert %d (%s) von torvak_eigs muss reell sein (Imaginaerteil "
                        "nicht null)."
                      : "Eingabewert %d (%s) von torvak_eigs muss eine numerische Matrix sein.",
                  static_cast<int>(number), arg_names[number - 1]);
    return 0;
}

/* 1 when the values of a can be read; 0 with the memory message when the
 * adapter could not convert them. */
int32_t values_present(const eigs_arg &a, call_error *error)
{
    if (a.state == arg_no_memory)
        return call_fail(error, id_eigs_no_memory, text_eigs_no_memory);
    return 1;
}

int64_t value_count(const eigs_arg &a)
{
    return a.colstart != nullptr ? a.colstart[a.cols] : a.rows * a.cols;
}

/* k of a 1 × 1 argument: whole, in 0 … largest_int32 (tested as a double
 * before it is converted). */
int32_t whole_k(const eigs_arg &a, int32_t *k)
{
    const double v = value_count(a) > 0 ? a.values[0] : 0.0;
    if (!std::isfinite(v) || v != std::trunc(v) || v < 0.0 || v > largest_int32)
        return 0;
    *k = static_cast<int32_t>(v);
    return 1;
}

void upper_free(upper_matrix *u)
{
    zero_free(u->colptr);
    zero_free(u->rowidx);
    zero_free(u->values);
    *u = upper_matrix{};
}

/* Room for an upper triangle of order n with count entries; 0 when memory
 * fails (u then empty). */
int32_t upper_alloc(int64_t n, int64_t count, upper_matrix *u)
{
    u->colptr = static_cast<int64_t *>(zero_alloc(n + 1, sizeof(int64_t)));
    u->rowidx = static_cast<int64_t *>(zero_alloc(count, sizeof(int64_t)));
    u->values = static_cast<double *>(zero_alloc(count, sizeof(double)));
    if (u->colptr != nullptr && u->rowidx != nullptr && u->values != nullptr)
        return 1;
    upper_free(u);
    return 0;
}

/* An entry (i, j) and its mirror (j, i) that differ by more than allowed. */
struct asymmetry {
    int64_t i, j;
    double upper, lower;
};

/* The upper triangle of the full n × n matrix a (column-major), and the
 * first pair above the diagonal, column by column, farther apart than
 * bound (*found then true). Returns 0 when memory fails. */
int32_t full_upper(const eigs_arg &a, double bound, upper_matrix *u, asymmetry *first,
                   bool *found)
{
    const int64_t n = a.rows;
    const double *v = a.values;
    *found = false;
    int64_t count = 0;
    for (int64_t j = 0; j < n; j++)
        for (int64_t i = 0; i <= j; i++) {
            const double up = v[j * n + i], low = v[i * n + j];
            if (!*found && std::fabs(up - low) > bound) {
                *first = {i, j, up, low};
                *found = true;
            }
            count = count + (up != 0.0 ? 1 : 0);
        }
    if (*found)
        return 1;
    if (!upper_alloc(n, count, u))
        return 0;
    int64_t at = 0;
    for (int64_t j = 0; j < n; j++) {
        for (int64_t i = 0; i <= j; i++)
            if (v[j * n + i] != 0.0) {
                u->rowidx[at] = i;
                u->values[at] = v[j * n + i];
                at = at + 1;
            }
        u->colptr[j + 1] = at;
    }
    return 1;
}

/* The entries of the sparse a that are not zero, split: those on and above
 * the diagonal into u, those below it transposed into lt (entry (i, j),
 * i > j, in column i at row j; rows ascend since the columns j are taken
 * in order). Returns 0 when memory fails (both then empty). */
int32_t split_sparse(const eigs_arg &a, upper_matrix *u, upper_matrix *lt)
{
    const int64_t n = a.cols;
    int64_t upper = 0, lower = 0;
    for (int64_t j = 0; j < n; j++)
        for (int64_t p = a.colstart[j]; p < a.colstart[j + 1]; p++)
            if (a.values[p] != 0.0) {
                upper = upper + (a.rowidx[p] <= j ? 1 : 0);
                lower = lower + (a.rowidx[p] > j ? 1 : 0);
            }
    if (!upper_alloc(n, upper, u) || !upper_alloc(n, lower, lt)) {
        upper_free(u);
        return 0;
    }
    /* Column starts of lt from its counts; colptr[i + 1] then moves along
     * column i as it fills and ends at the start of column i + 1. */
    for (int64_t j = 0; j < n; j++)
        for (int64_t p = a.colstart[j]; p < a.colstart[j + 1]; p++)
            if (a.values[p] != 0.0 && a.rowidx[p] > j)
                lt->colptr[a.rowidx[p] + 1] += 1;
    for (int64_t i = 0; i < n; i++)
        lt->colptr[i + 1] += lt->colptr[i];
    int64_t at = 0;
    for (int64_t j = 0; j < n; j++) {
        for (int64_t p = a.colstart[j]; p < a.colstart[j + 1]; p++) {
            const int64_t i = a.rowidx[p];
            if (a.values[p] == 0.0)
                continue;
            if (i <= j) {
                u->rowidx[at] = i;
                u->values[at] = a.values[p];
                at = at + 1;
            } else {
                const int64_t q = lt->colptr[i]++;
                lt->rowidx[q] = j;
                lt->values[q] = a.values[p];
            }
        }
        u->colptr[j + 1] = at;
    }
    /* The fill moved each start to the next column's: shift them back. */
    for (int64_t i = n; i > 0; i--)
        lt->colptr[i] = lt->colptr[i - 1];
    lt->colptr[0] = 0;
    return 1;
}

/* The first pair, column by column, where the strict upper triangle of u
 * and the transposed lower triangle lt differ by more than bound (an
 * absent entry counting as zero); false when there is none. */
bool sparse_asymmetry(const upper_matrix &u, const upper_matrix &lt, int64_t n, double bound,
                      asymmetry *first)
{
    for (int64_t j = 0; j < n; j++) {
        int64_t p = u.colptr[j], q = lt.colptr[j];
        const int64_t p_end = u.colptr[j + 1], q_end = lt.colptr[j + 1];
        for (;;) {
            const int64_t ru = p < p_end ? u.rowidx[p] : j;
            const int64_t rl = q < q_end ? lt.rowidx[q] : j;
            const int64_t i = ru < rl ? ru : rl;
            if (i >= j)
                break;
            const double up = ru == i ? u.values[p] : 0.0, low = rl == i ? lt.values[q] : 0.0;
            if (std::fabs(up - low) > bound) {
                *first = {i, j, up, low};
                return true;
            }
            p = ru == i ? p + 1 : p;
            q = rl == i ? q + 1 : q;
        }
    }
    return false;
}

/* The values of the checked square argument a (named name): finite, then
 * symmetric within the tolerance, into its upper triangle u. Returns 1, or
 * 0 with the error (u then empty). */
int32_t read_upper(const eigs_arg &a, const char *name, upper_matrix *u, call_error *error)
{
    if (!values_present(a, error))
        return 0;
    const int64_t count = value_count(a);
    double largest = 0.0;
    for (int64_t p = 0; p < count; p++) {
        if (!std::isfinite(a.values[p])) {
            error->id = id_eigs_value;
            std::snprintf(error->text, sizeof error->text,
                          "Werte von %s muessen endlich sein (kein NaN oder Inf).", name);
            return 0;
        }
        largest = std::fabs(a.values[p]) > largest ? std::fabs(a.values[p]) : largest;
    }
    const double bound = symmetry_tolerance * largest;
    asymmetry first = {};
    bool found = false;
    if (a.colstart == nullptr) {
        if (!full_upper(a, bound, u, &first, &found))
            return call_fail(error, id_eigs_no_memory, text_eigs_no_memory);
    } else {
        upper_matrix lt = {};
        if (!split_sparse(a, u, &lt))
            return call_fail(error, id_eigs_no_memory, text_eigs_no_memory);
        found = sparse_asymmetry(*u, lt, a.cols, bound, &first);
        upper_free(&lt);
        if (found)
            upper_free(u);
    }
    if (!found)
        return 1;
    /* At most about 180 characters for 32-bit indices. */
    char text[2 * error_text_size];
    std::snprintf(text, sizeof text,
                  "%s ist nicht symmetrisch: %s(%lld,%lld) = %.17g, %s(%lld,%lld) = %.17g "
                  "(zulaessig: Abweichung bis %g mal max|%s|).",
                  name, name, static_cast<long long>(first.i + 1),
                  static_cast<long long>(first.j + 1), first.upper, name,
                  static_cast<long long>(first.j + 1), static_cast<long long>(first.i + 1),
                  first.lower, symmetry_tolerance, name);
    return call_fail(error, id_eigs_not_symmetric, text);
}

/* 0 with the error when a diagonal value of the upper triangle u (order n)
 * is below zero: M is then not positive semi-definite. */
int32_t diagonal_not_negative(const upper_matrix &u, int64_t n, call_error *error)
{
    for (int64_t j = 0; j < n; j++) {
        const int64_t last = u.colptr[j + 1] - 1;
        if (last >= u.colptr[j] && u.rowidx[last] == j && u.values[last] < 0.0) {
            error->id = id_eigs_value;
            std::snprintf(error->text, sizeof error->text,
                          "M muss positiv semidefinit sein; M(%lld,%lld) = %.17g ist negativ.",
                          static_cast<long long>(j + 1), static_cast<long long>(j + 1),
                          u.values[last]);
            return 0;
        }
    }
    return 1;
}

/* The checks of the shapes and of k, in their order. */
int32_t read_shapes(int32_t nlhs, int32_t nrhs, const eigs_arg *args, int32_t *neig,
                    call_error *error)
{
    if (!check_eigs_output_count(nlhs, error))
        return 0;
    if (nrhs != eigs_inputs)
        return call_fail(error, id_eigs_nargin, text_inputs);
    const eigs_arg &K = args[0], &M = args[1], &k = args[2];
    if (!readable(K, 1, error))
        return 0;
    if (K.rows != K.cols || K.rows == 0)
        return call_fail(error, id_eigs_size, text_k_square);
    if (!readable(M, 2, error))
        return 0;
    if (M.rows != K.rows || M.cols != K.cols) {
        error->id = id_eigs_size;
        std::snprintf(error->text, sizeof error->text,
                      "M muss quadratisch sein und die Ordnung von K haben (%lld x %lld).",
                      static_cast<long long>(K.rows), static_cast<long long>(K.cols));
        return 0;
    }
    if (!readable(k, 3, error))
        return 0;
    if (k.rows != 1 || k.cols != 1)
        return call_fail(error, id_eigs_value, text_k);
    if (!values_present(k, error))
        return 0;
    if (!whole_k(k, neig))
        return call_fail(error, id_eigs_value, text_k);
    if (K.rows > INT32_MAX)
        return call_fail(error, id_eigs_size, text_order);
    return 1;
}

} // namespace

int32_t check_eigs_output_count(int32_t nlhs, call_error *error)
{
    if (nlhs > eigs_max_outputs)
        return call_fail(error, id_eigs_nargout, text_outputs);
    return 1;
}

void eigs_pencil_free(eigs_pencil *p)
{
    upper_free(&p->K);
    upper_free(&p->M);
    *p = eigs_pencil{};
}

int32_t read_matrices(int32_t nlhs, int32_t nrhs, const eigs_arg *args, eigs_pencil *p,
                      call_error *error)
{
    *p = eigs_pencil{};
    int32_t neig = 0;
    if (!read_shapes(nlhs, nrhs, args, &neig, error))
        return 0;
    const int64_t n = args[0].rows;
    if (!read_upper(args[0], "K", &p->K, error) || !read_upper(args[1], "M", &p->M, error) ||
        !diagonal_not_negative(p->M, n, error)) {
        eigs_pencil_free(p);
        return 0;
    }
    p->n = n;
    p->neig = neig;
    return 1;
}

} // namespace torvak
