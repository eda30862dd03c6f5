/* The options struct of a call of torvak_s (read_options) or torvak_eigs
 * (read_eigs_options): each field checked by its name and its value and
 * written over the defaults.
 *   count    number of fields, fields[0 … count−1]
 *   fields   name, kind and value of each field, as the adapter saw them
 *   options  in: the defaults (call_defaults, eigs_defaults); out: the
 *            settings of the call
 *   error    out: the first field whose name is unknown or whose value is
 *            not valid, with the function's options identifier
 * A field whose value is empty ([] or '') keeps its default. The solver's
 * fields (threads, tol, maxit, normalise, storage) and free and range have
 * the same ranges in both functions. free and range belong to the Lanczos
 * solver: torvak_s takes it for them unless the option solver says
 * otherwise, which is an error. */
#include "gateway.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace torvak {

namespace {

/* The function whose options are read: its name in the messages and its
 * identifier. */
struct reader_of {
    const char *function;
    const char *id;
};

int32_t unknown(const option_value &f, const reader_of &who, call_error *error)
{
    error->id = who.id;
    std::snprintf(error->text, sizeof error->text, "Unbekannte Option %s fuer %s.", f.name,
                  who.function);
    return 0;
}

int32_t invalid(const option_value &f, const reader_of &who, call_error *error)
{
    error->id = who.id;
    std::snprintf(error->text, sizeof error->text,
                  "Option %s von %s hat einen ungueltigen Wert.", f.name, who.function);
    return 0;
}

bool is_empty(const option_value &f) { return f.rows == 0 || f.cols == 0; }

const char range_torvak_s[] = "Option range von torvak_s muss [wlo whi] in rad/s sein: wlo "
                              "endlich und nicht negativ, whi groesser als wlo (Inf erlaubt).";
const char range_torvak_eigs[] =
    "Option range von torvak_eigs muss [wlo whi] sein (wlo^2 <= lambda <= whi^2): wlo endlich "
    "und nicht negativ, whi groesser als wlo (Inf erlaubt).";

/* The value of a real numeric 1 × 1 field (logical too when allowed). */
bool scalar(const option_value &f, bool logical_too, double *value)
{
    bool kind_ok = f.kind == option_number || (logical_too && f.kind == option_logical);
    if (!kind_ok || f.rows != 1 || f.cols != 1 || f.data == nullptr)
        return false;
    *value = f.data[0];
    return true;
}

/* A whole number in low … high. */
bool whole_in(const option_value &f, double low, double high, int32_t *out)
{
    double v = 0.0;
    if (!scalar(f, false, &v) || !std::isfinite(v) || v != std::trunc(v) || v < low || v > high)
        return false;
    *out = static_cast<int32_t>(v);
    return true;
}

/* A character row equal to word, ignoring case. */
bool text_is(const option_value &f, const char *word)
{
    if (f.kind != option_text || f.text == nullptr || f.rows != 1)
        return false;
    size_t n = std::strlen(word);
    if (std::strlen(f.text) != n)
        return false;
    for (size_t i = 0; i < n; i++)
        if (std::tolower(static_cast<unsigned char>(f.text[i])) != word[i])
            return false;
    return true;
}

/* The values of the option density: a real numeric vector (or one value)
 * of finite values, none negative. Their number is checked against the
 * model once it is known. */
bool read_density(const option_value &f, call_options *o, const char **why)
{
    if (f.kind != option_number || f.data == nullptr || (f.rows != 1 && f.cols != 1))
        return false;
    const int64_t count = f.rows * f.cols;
    for (int64_t i = 0; i < count; i++)
        if (!std::isfinite(f.data[i]) || f.data[i] < 0.0) {
            *why = "Werte der Option density von torvak_s muessen endlich und nicht negativ "
                   "sein.";
            return false;
        }
    o->density = f.data;
    o->density_count = count;
    return true;
}

/* The option range of torvak_s or torvak_eigs: [wlo whi] in rad/s, a real
 * numeric row or column of two, wlo finite and not negative, whi above it
 * (+Inf allowed). The window is handed on as ω², so wlo² must be finite
 * and below whi². why: the message for a numeric value that is not such a
 * window. */
bool read_range(const option_value &f, analysis_options *a, const char *message,
                const char **why)
{
    if (f.kind != option_number || f.data == nullptr)
        return false;
    *why = message;
    if (f.rows * f.cols != 2 || (f.rows != 1 && f.cols != 1))
        return false;
    const double lo = f.data[0], hi = f.data[1];
    if (!std::isfinite(lo) || !(lo >= 0.0) || std::isnan(hi) || !(hi > lo) ||
        !std::isfinite(lo * lo) || !(lo * lo < hi * hi))
        return false;
    a->windowed = 1;
    a->range_lo = lo + 0.0; /* −0 as +0 */
    a->range_hi = hi;
    return true;
}

/* The fields free and range, which ask for more than the lowest pairs of
 * a positive definite K. */
bool is_spectrum_field(const char *name)
{
    return std::strcmp(name, "free") == 0 || std::strcmp(name, "range") == 0;
}

/* free or range into *a; 0 when the value is not valid. range_message: as
 * read_range. */
bool read_spectrum_field(const option_value &f, analysis_options *a, const char *range_message,
                         const char **why)
{
    if (std::strcmp(f.name, "range") == 0)
        return read_range(f, a, range_message, why);
    double v = 0.0;
    if (!scalar(f, true, &v) || !(v == 0.0 || v == 1.0))
        return false;
    a->free_modes = v == 1.0 ? 1 : 0;
    return true;
}

/* Reads one of the solver's fields into *a; 0 when its value is not valid
 * or (with *known false) the name is none of them. */
bool read_solver_field(const option_value &f, analysis_options *a, bool *known)
{
    *known = true;
    const char *name = f.name;
    double v = 0.0;
    if (std::strcmp(name, "threads") == 0) {
        return whole_in(f, 1.0, max_threads, &a->threads);
    } else if (std::strcmp(name, "tol") == 0) {
        if (!scalar(f, false, &v) || !(v >= min_tolerance && v <= max_tolerance))
            return false;
        a->tolerance = v;
    } else if (std::strcmp(name, "maxit") == 0) {
        /* The solver counts one pass beyond the limit: it must fit 32 bits. */
        return whole_in(f, 1.0, largest_int32 - 1.0, &a->max_passes);
    } else if (std::strcmp(name, "normalise") == 0) {
        if (text_is(f, "length"))
            a->mass_normalise = 0;
        else if (text_is(f, "mass"))
            a->mass_normalise = 1;
        else
            return false;
    } else if (std::strcmp(name, "storage") == 0) {
        if (text_is(f, "auto"))
            a->storage = storage_auto;
        else if (text_is(f, "band"))
            a->storage = storage_band;
        else if (text_is(f, "sparse"))
            a->storage = storage_sparse;
        else
            return false;
    } else {
        *known = false;
        return false;
    }
    return true;
}

/* Reads one field of torvak_s into *o; 0 when its value is not valid, with
 * a message of its own in *why where the generic one would not say
 * enough. */
bool read_field(const option_value &f, call_options *o, bool *known, const char **why)
{
    *known = true;
    const char *name = f.name;
    double v = 0.0;
    if (std::strcmp(name, "report") == 0) {
        if (!scalar(f, true, &v) || !(v == 0.0 || v == 1.0))
            return false;
        o->report = v == 1.0 ? 1 : 0;
    } else if (std::strcmp(name, "renumber") == 0) {
        if (!scalar(f, true, &v) || !(v == 0.0 || v == 1.0))
            return false;
        o->renumber = v == 1.0 ? 1 : 0;
    } else if (std::strcmp(name, "density") == 0) {
        return read_density(f, o, why);
    } else if (std::strcmp(name, "mass") == 0) {
        if (text_is(f, "consistent"))
            o->analysis.mass_kind = mass_consistent;
        else if (text_is(f, "lumped"))
            o->analysis.mass_kind = mass_lumped;
        else
            return false;
    } else if (std::strcmp(name, "solver") == 0) {
        if (text_is(f, "inverse"))
            o->analysis.method = method_inverse;
        else if (text_is(f, "lanczos"))
            o->analysis.method = method_lanczos;
        else
            return false;
    } else if (is_spectrum_field(name)) {
        return read_spectrum_field(f, &o->analysis, range_torvak_s, why);
    } else {
        return read_solver_field(f, &o->analysis, known);
    }
    return true;
}

/* Reads one field of torvak_eigs into *a: the solver's fields, free and
 * range. */
bool read_eigs_field(const option_value &f, analysis_options *a, bool *known, const char **why)
{
    *known = true;
    if (is_spectrum_field(f.name))
        return read_spectrum_field(f, a, range_torvak_eigs, why);
    return read_solver_field(f, a, known);
}

/* The fields in order, each read by read_one into a trial copy of the
 * settings that replaces them once it is valid: 1, or 0 with the error of
 * the first field whose name is unknown or whose value is not valid. */
template <typename Settings, typename Reader>
int32_t read_fields(int32_t count, const option_value *fields, Settings *options,
                    Reader read_one, const reader_of &who, call_error *error)
{
    for (int32_t i = 0; i < count; i++) {
        const option_value &f = fields[i];
        bool known = true;
        const char *why = nullptr;
        Settings trial = *options;
        bool ok = read_one(f, &trial, &known, &why);
        if (!known)
            return unknown(f, who, error);
        if (is_empty(f))
            continue;
        if (!ok && why != nullptr)
            return call_fail(error, who.id, why);
        if (!ok)
            return invalid(f, who, error);
        *options = trial;
    }
    return 1;
}

/* 1 when a field solver with a value is among the fields. */
bool solver_given(int32_t count, const option_value *fields)
{
    for (int32_t i = 0; i < count; i++)
        if (std::strcmp(fields[i].name, "solver") == 0 && !is_empty(fields[i]))
            return true;
    return false;
}

} // namespace

int32_t read_options(int32_t count, const option_value *fields, call_options *options,
                     call_error *error)
{
    if (!read_fields(count, fields, options, read_field, {"torvak_s", id_options}, error))
        return 0;
    /* free and range belong to the Lanczos solver: they choose it, in
     * whichever order the fields come, unless the option solver chose the
     * other one. */
    analysis_options &a = options->analysis;
    if ((a.free_modes != 0 || a.windowed != 0) && !solver_given(count, fields))
        a.method = method_lanczos;
    if (a.free_modes != 0 && a.windowed != 0 && a.method != method_lanczos)
        return call_fail(error, id_options,
                         "Optionen free und range von torvak_s gelten nur mit solver = "
                         "'lanczos', den sie ohne die Option solver selbst waehlen.");
    if ((a.free_modes != 0 || a.windowed != 0) && a.method != method_lanczos)
        return call_fail(error, id_options,
                         a.free_modes != 0
                             ? "Option free = true von torvak_s gilt nur mit solver = "
                               "'lanczos', den sie ohne die Option solver selbst waehlt."
                             : "Option range von torvak_s gilt nur mit solver = 'lanczos', "
                               "den sie ohne die Option solver selbst waehlt.");
    /* The sparse storage belongs to the Lanczos solver, and needs CHOLMOD. */
    if (options->analysis.storage == storage_sparse &&
        options->analysis.method != method_lanczos)
        return call_fail(error, id_options,
                         "Option storage = 'sparse' von torvak_s gilt nur mit solver = "
                         "'lanczos'.");
    if (options->analysis.storage == storage_sparse && !sparse_available())
        return call_fail(error, id_options,
                         "Option storage = 'sparse' von torvak_s braucht CHOLMOD "
                         "(SuiteSparse), ohne das dieses torvak_s gebaut ist.");
    return 1;
}

int32_t read_eigs_options(int32_t count, const option_value *fields, analysis_options *options,
                          call_error *error)
{
    if (!read_fields(count, fields, options, read_eigs_field, {"torvak_eigs", id_eigs_options},
                     error))
        return 0;
    if (options->storage == storage_sparse && !sparse_available())
        return call_fail(error, id_eigs_options,
                         "Option storage = 'sparse' von torvak_eigs braucht CHOLMOD "
                         "(SuiteSparse), ohne das dieses torvak_eigs gebaut ist.");
    return 1;
}

} // namespace torvak
