/* First half of a call of torvak_s: checks the arguments in a fixed order
 * and fills the model store.
 *
 *   nlhs        number of requested outputs (min_outputs … max_outputs)
 *   nrhs        number of inputs, args[0 … nrhs−1] (at least min_inputs)
 *   args        the inputs: neig, then either xy, km, ep, kr [, mk [, sc]]
 *               (matrix form) or the six counts ncoor, ndof, nenode, nepar,
 *               nelem, nnode followed by the same matrices (counts form,
 *               chosen when argument 2 is 1 × 1)
 *   neig        out: wanted eigenpairs, set on success
 *   error       out: the identifier and message of the first failed check
 *
 * Returns 1 with the counts set and all seven arrays of the store filled, or
 * 0 with the message written; once model_alloc has run, a failure releases
 * the store before returning. Nothing after a failed check runs.
 *
 * Each argument is tested for readability where it is first read; a complex
 * argument whose imaginary part is not all zero is not readable. After the
 * other checks of an argument its values must be finite: NaN or Inf in neig,
 * a count, xy, ep, mk, kr or sc is refused (in km the node-number check
 * refuses them). Matrices are stored row-major: a matrix argument is
 * transposed from its column-major data, a vector (one row or one column) is
 * taken in its stored order, node by node. Node numbers in km are rounded by
 * truncating v + node_round_up and must lie in 1 … nnode; all other values
 * are copied as they are. */
#include "gateway.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "base/base.h"

namespace torvak {

namespace {

const char text_outputs[] = "Mindesetens zwei Ausgabewerte werden von torvak_s erzeugt.";
const char text_many_outputs[] = "Hoechstens vier Ausgabewerte werden von torvak_s erzeugt.";
const char text_inputs[] = "Mindesetens 5 Eingabewerte werden von torvak_s erwartet.";
const char text_counts_inputs[] = "Nicht genuegend Eingabewerte fuer torvak_s.";
const char text_neig[] = "Anzahl der Eigenwerte neig muss eine nichtnegative ganze Zahl sein.";
const char text_counts[] = "Modellgroessen ncoor, ndof, nenode, nepar, nelem und nnode muessen "
                           "nichtnegative ganze Zahlen sein.";
const char text_rows_km_ep[] = "Zeilenanzahl der Koinzidenzmatrix km und der "
                               "Elementparametermatrix el muessen uebereinstimmen.";
const char text_rows_xy_kr[] = "Zeilenanzahl der Koordinatenmatrix xy und der "
                               "Randbedingungsmatrixmatrix kr muessen uebereinstimmen.";
const char text_ndof[] = "Mehr als 9 Freiheitsgrade je Knoten werden von torvak_s nicht "
                         "unterstuetzt.";
const char text_node_numbers[] = "Knotennummern der Koinzidenzmatrix km muessen zwischen 1 und "
                                 "nnode liegen.";
const char text_kr[] = "Falsche Dimension der Randbedingungsmatrix kr.";

/* Messages of the value tests: NaN or Inf in a model matrix. */
const char text_xy_finite[] = "Werte der Koordinatenmatrix xy muessen endlich sein (kein NaN "
                              "oder Inf).";
const char text_ep_finite[] = "Werte der Elementparametermatrix ep muessen endlich sein (kein "
                              "NaN oder Inf).";
const char text_mk_negative[] = "Werte der Matrix der Knotenmassen mk duerfen nicht negativ "
                                "sein.";
const char text_mk_finite[] = "Werte der Matrix der Knotenmassen mk muessen endlich sein (kein "
                              "NaN oder Inf).";
const char text_kr_finite[] = "Werte der Randbedingungsmatrix kr muessen endlich sein "
                              "(kein NaN oder Inf).";
const char text_sc_finite[] = "Werte der Federsteifigkeitsmatrix sc muessen endlich sein (kein "
                              "NaN oder Inf).";

/* Messages of the shape checks of one model matrix; rows is NULL where the
 * row count of a matrix is not checked. */
struct shape_texts {
    const char *count;
    const char *rows;
    const char *cols;
};

const shape_texts texts_xy = {"Anzahl der Elemente der Koordinatenmatrix xy ist nicht korrekt.",
                              nullptr, "Falsche Spaltenanzahl der Koordinatenmatrix xy."};
const shape_texts texts_km = {"Anzahl der Elemente der Koinzidenzmatrix km ist nicht korrekt.",
                              nullptr, "Falsche Spaltenanzahl der Koinzidenzmatrix km."};
const shape_texts texts_ep = {
    "Anzahl der Elemente der Elementparametermatrix ep ist nicht korrekt.", nullptr,
    "Falsche Spaltenanzahl der Elementparametermatrix ep."};
const shape_texts texts_mk = {
    "Anzahl der Elemente der Matrix der Knotenmassen mk ist nicht korrekt.",
    "Falsche Zeilenanzahl der Matrix der Knotenmassen mk.",
    "Falsche Spaltenanzahl der Matrix der Knotenmassen mk."};
const shape_texts texts_sc = {"Anzahl der Elemente der Federsteifigkeitsmatrix sc ist nicht "
                              "korrekt.",
                              "Falsche Zeilenanzahl der Federsteifigkeitsmatrix sc.",
                              "Falsche Spaltenanzahl der Federsteifigkeitsmatrix sc."};

/* 1 when argument `number` (1-based) is numeric, so that its shape may be
 * checked; otherwise 0 with the message naming the argument. */
int32_t readable(const arg_matrix *args, int32_t number, call_error *error)
{
    /* Complex with an imaginary part that is not all zero: refused, as the
     * real part alone is not the value the caller gave. */
    if (args[number - 1].state == arg_complex) {
        error->id = id_not_numeric;
        std::snprintf(error->text, sizeof error->text,
                      "Eingabewert %d von torvak_s muss eine reelle Matrix sein (Imaginaerteil "
                      "nicht null).",
                      static_cast<int>(number));
        return 0;
    }
    if (args[number - 1].state != arg_not_numeric)
        return 1;
    error->id = id_not_numeric;
    std::snprintf(error->text, sizeof error->text,
                  "Eingabewert %d von torvak_s muss eine numerische Matrix sein.",
                  static_cast<int>(number));
    return 0;
}

/* 1 when every value of a (rows·cols of them) is finite; otherwise 0 with
 * text and the identifier id_value. Run once the argument's other checks
 * have passed, so that its values are present. */
int32_t all_finite(const arg_matrix &a, const char *text, call_error *error)
{
    const int64_t count = a.rows * a.cols;
    for (int64_t i = 0; i < count; i++)
        if (!std::isfinite(a.data[i]))
            return call_fail(error, id_value, text);
    return 1;
}

/* 1 when no value of a (rows·cols of them) is below zero; otherwise 0 with
 * text and the identifier id_value. A mass below zero makes M indefinite:
 * the solvers' M-norms lose their meaning. */
int32_t none_negative(const arg_matrix &a, const char *text, call_error *error)
{
    const int64_t count = a.rows * a.cols;
    for (int64_t i = 0; i < count; i++)
        if (a.data[i] < 0.0)
            return call_fail(error, id_value, text);
    return 1;
}

/* 1 when the values of a can be read; 0 with the memory message when its
 * conversion to doubles could not be stored. Tested only where the values
 * are read, so that the shape messages keep their place. */
int32_t values_present(const arg_matrix &a, call_error *error)
{
    if (a.state == arg_no_memory)
        return call_fail(error, id_no_memory, text_no_memory);
    return 1;
}

bool is_vector(const arg_matrix &a) { return a.rows == 1 || a.cols == 1; }

/* The first element of a, truncated toward zero, into *value; 0 when a is
 * empty, the element not finite, or the result outside 0 … largest_int32.
 * The double is tested before it is converted. */
int32_t whole_number(const arg_matrix &a, int32_t *value)
{
    if (a.rows == 0 || a.cols == 0)
        return 0;
    double v = a.data[0];
    if (!std::isfinite(v))
        return 0;
    double t = std::trunc(v);
    if (t < 0.0 || t > largest_int32)
        return 0;
    *value = static_cast<int32_t>(t);
    return 1;
}

/* Value of a for entry (j, k) of the nr × nc store array: transposed from a
 * matrix, in stored order from a vector. */
double value_at(const arg_matrix &a, int64_t nr, int64_t nc, int64_t j, int64_t k)
{
    return is_vector(a) ? a.data[j * nc + k] : a.data[k * nr + j];
}

/* Shape checks of a model matrix expected as nr × nc, in their fixed order:
 * element count, then (for a matrix only) rows where checked, then columns. */
int32_t check_shape(const arg_matrix &a, int64_t nr, int64_t nc, const shape_texts &texts,
                    call_error *error)
{
    if (a.rows * a.cols != nr * nc)
        return call_fail(error, id_size, texts.count);
    if (!is_vector(a)) {
        if (texts.rows != nullptr && a.rows != nr)
            return call_fail(error, id_size, texts.rows);
        if (a.cols != nc)
            return call_fail(error, id_size, texts.cols);
    }
    return 1;
}

/* Checks argument `number` and copies it into the nr × nc array store. */
int32_t read_doubles(const arg_matrix *args, int32_t number, int64_t nr, int64_t nc,
                     const shape_texts &texts, double *store, call_error *error)
{
    if (!readable(args, number, error))
        return 0;
    const arg_matrix &a = args[number - 1];
    if (!check_shape(a, nr, nc, texts, error) || !values_present(a, error))
        return 0;
    for (int64_t j = 0; j < nr; j++)
        for (int64_t k = 0; k < nc; k++)
            store[j * nc + k] = value_at(a, nr, nc, j, k);
    return 1;
}

/* Checks km (argument `number`) and stores its node numbers, each value v
 * truncated from v + node_round_up and refused unless it is a node in
 * 1 … nnode. */
int32_t read_node_numbers(const arg_matrix *args, int32_t number, call_error *error)
{
    if (!readable(args, number, error))
        return 0;
    const arg_matrix &a = args[number - 1];
    int64_t nr = model.nelem, nc = model.nenode;
    if (!check_shape(a, nr, nc, texts_km, error) || !values_present(a, error))
        return 0;
    for (int64_t j = 0; j < nr; j++)
        for (int64_t k = 0; k < nc; k++) {
            double v = value_at(a, nr, nc, j, k);
            if (!std::isfinite(v))
                return call_fail(error, id_value, text_node_numbers);
            double node = std::trunc(v + node_round_up);
            if (node < 1.0 || node > static_cast<double>(model.nnode))
                return call_fail(error, id_value, text_node_numbers);
            model.km[j * nc + k] = static_cast<int32_t>(node);
        }
    return 1;
}

/* Checks kr (argument `number`) and encodes one support code per node. A
 * matrix must be nnode × ndof; a vector must hold at least nnode·ndof values
 * and is read node by node. */
int32_t read_supports(const arg_matrix *args, int32_t number, call_error *error)
{
    if (!readable(args, number, error))
        return 0;
    const arg_matrix &a = args[number - 1];
    int64_t nnode = model.nnode, ndof = model.ndof;
    if (!is_vector(a) && (a.cols != ndof || a.rows != nnode))
        return call_fail(error, id_size, text_kr);
    if (is_vector(a) && a.rows * a.cols < nnode * ndof)
        return call_fail(error, id_size, text_kr);
    if (!values_present(a, error))
        return 0;
    /* Without DOFs every code stays 0; kr then holds no values, and its data
     * may be NULL. */
    if (ndof == 0)
        return 1;
    for (int64_t j = 0; j < nnode; j++)
        model.support_codes[j] = is_vector(a) ? support_code(a.data + j * ndof, 1, model.ndof)
                                              : support_code(a.data + j, nnode, model.ndof);
    return 1;
}

/* Checks the numbers of outputs and inputs and reads neig; chooses the
 * calling form by the shape of argument 2 and reads the model counts, from
 * the scalars of the counts form or from the shapes of xy, km, ep and kr.
 * The counts are left in counts[] in the order of model_count; *first is the
 * number of the argument xy. The counts are not yet range-checked. */
int32_t read_counts(int32_t nlhs, int32_t nrhs, const arg_matrix *args, int32_t *neig,
                    int64_t counts[count_total], int32_t *first, call_error *error)
{
    if (!check_output_count(nlhs, error))
        return 0;
    if (nlhs < min_outputs)
        return call_fail(error, id_nargout, text_outputs);
    if (nrhs < min_inputs)
        return call_fail(error, id_nargin, text_inputs);
    if (!readable(args, 1, error) || !values_present(args[0], error))
        return 0;
    if (!whole_number(args[0], neig))
        return call_fail(error, id_value, text_neig);
    if (!all_finite(args[0], text_neig, error))
        return 0;

    if (args[1].rows == 1 && args[1].cols == 1) {
        if (nrhs < counts_form_inputs)
            return call_fail(error, id_nargin, text_counts_inputs);
        for (int32_t i = 0; i < count_total; i++) {
            int32_t value = 0;
            if (!readable(args, i + 2, error) || !values_present(args[i + 1], error))
                return 0;
            if (!whole_number(args[i + 1], &value))
                return call_fail(error, id_value, text_counts);
            if (!all_finite(args[i + 1], text_counts, error))
                return 0;
            counts[i] = value;
        }
        *first = 2 + count_total;
        return 1;
    }

    for (int32_t number = 2; number <= min_inputs; number++)
        if (!readable(args, number, error))
            return 0;
    const arg_matrix &xy = args[1], &km = args[2], &ep = args[3], &kr = args[4];
    counts[count_ncoor] = xy.cols;
    counts[count_ndof] = kr.cols;
    counts[count_nenode] = km.cols;
    counts[count_nepar] = ep.cols;
    counts[count_nelem] = km.rows;
    counts[count_nnode] = xy.rows;
    if (ep.rows != km.rows)
        return call_fail(error, id_size, text_rows_km_ep);
    if (kr.rows != xy.rows)
        return call_fail(error, id_size, text_rows_xy_kr);
    *first = 2;
    return 1;
}

/* Checks the model matrices and copies them into the allocated store, in
 * the order xy, km, ep, mk (when given), kr, sc (when given); xy is argument
 * `first`. A missing mk or sc leaves its array zero. */
int32_t fill_model(int32_t nrhs, const arg_matrix *args, int32_t first, call_error *error)
{
    int64_t nnode = model.nnode, ndof = model.ndof;
    if (!read_doubles(args, first + at_xy, nnode, model.ncoor, texts_xy, model.xy, error))
        return 0;
    if (!all_finite(args[first + at_xy - 1], text_xy_finite, error))
        return 0;
    if (!read_node_numbers(args, first + at_km, error))
        return 0;
    if (!read_doubles(args, first + at_ep, model.nelem, model.nepar, texts_ep, model.ep, error))
        return 0;
    if (!all_finite(args[first + at_ep - 1], text_ep_finite, error))
        return 0;
    if (nrhs >= first + at_mk &&
        !read_doubles(args, first + at_mk, nnode, ndof, texts_mk, model.mk, error))
        return 0;
    if (nrhs >= first + at_mk && !all_finite(args[first + at_mk - 1], text_mk_finite, error))
        return 0;
    if (nrhs >= first + at_mk &&
        !none_negative(args[first + at_mk - 1], text_mk_negative, error))
        return 0;
    if (!read_supports(args, first + at_kr, error))
        return 0;
    if (!all_finite(args[first + at_kr - 1], text_kr_finite, error))
        return 0;
    if (nrhs >= first + at_sc &&
        !read_doubles(args, first + at_sc, nnode, ndof, texts_sc, model.sc, error))
        return 0;
    if (nrhs >= first + at_sc && !all_finite(args[first + at_sc - 1], text_sc_finite, error))
        return 0;
    return 1;
}

} // namespace

int32_t check_output_count(int32_t nlhs, call_error *error)
{
    if (nlhs > max_outputs)
        return call_fail(error, id_nargout, text_many_outputs);
    return 1;
}

int32_t read_arguments(int32_t nlhs, int32_t nrhs, const arg_matrix *args, int32_t *neig,
                       call_error *error)
{
    int64_t counts[count_total] = {0, 0, 0, 0, 0, 0};
    int32_t first = 0;
    int32_t wanted = 0;
    if (!read_counts(nlhs, nrhs, args, &wanted, counts, &first, error))
        return 0;
    if (counts[count_ndof] > max_node_dofs)
        return call_fail(error, id_value, text_ndof);
    /* Shapes beyond 32 bits cannot be held by the store's counts. */
    for (int32_t i = 0; i < count_total; i++)
        if (counts[i] > INT32_MAX)
            return call_fail(error, id_no_memory, text_no_memory);

    model.ncoor = static_cast<int32_t>(counts[count_ncoor]);
    model.ndof = static_cast<int32_t>(counts[count_ndof]);
    model.nenode = static_cast<int32_t>(counts[count_nenode]);
    model.nepar = static_cast<int32_t>(counts[count_nepar]);
    model.nelem = static_cast<int32_t>(counts[count_nelem]);
    model.nnode = static_cast<int32_t>(counts[count_nnode]);
    if (!model_alloc()) {
        model_free();
        return call_fail(error, id_no_memory, text_no_memory);
    }
    if (!fill_model(nrhs, args, first, error)) {
        model_free();
        return 0;
    }
    *neig = wanted;
    return 1;
}

} // namespace torvak
