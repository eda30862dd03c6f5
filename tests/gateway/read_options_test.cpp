/*
 * Checks how the fields of an options struct become the settings of a torvak_s call, and how a
 * density is matched against a model. Rows of a table build their fields with small helpers;
 * read_fields turns these into the pointer form that read_options takes, starting from a fresh
 * copy of call_defaults and an error whose id is null. A row then states either the settings that
 * must result or the exact German message. The order of fields within a row is part of the case,
 * since later fields can override or complete earlier ones. The density is kept as a pointer into
 * the row's fields, so those must outlive the checks on it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "gateway/gateway.h"

using namespace torvak;

namespace {

// NaN compares false with any bound, so a range check written as "below the least or above the
// largest" would let it through. The rows with this value demand that it is refused.
const double nan_value = std::numeric_limits<double>::quiet_NaN();
// Infinity is refused for tol, maxit and density and as the lower end of range, but accepted as
// the upper end of range.
const double inf_value = std::numeric_limits<double>::infinity();

/* One field of the options struct as the adapter would present it. */
struct field {
    // The field owns its name and read_fields passes on a pointer into it, so the field must stay
    // alive and unmoved while it is being read.
    std::string name;
    int32_t kind;
    // The shape is stated apart from the data: a test turns a row into a column or a matrix by
    // changing these two alone. Their product has to stay equal to the number of values, or a
    // reader would run past the end of data.
    int64_t rows, cols;
    // Holds logicals too, as 1.0 or 0.0. When it is empty, read_fields presents a null pointer,
    // which is also what text fields and fields of another kind get.
    std::vector<double> data;
    // Stays empty for kinds other than text; read_fields still presents a valid pointer to a
    // terminated string then, not null.
    std::string text;
};

field number(const char *name, double v) { return {name, option_number, 1, 1, {v}, ""}; }
field numbers(const char *name, std::vector<double> v)
{
    // The values form a 1 x n row, so three values give 1 x 3. The column and matrix cases start
    // from this and overwrite the shape.
    return {name, option_number, 1, static_cast<int64_t>(v.size()), v, ""};
}
field logical(const char *name, bool v) { return {name, option_logical, 1, 1, {v ? 1.0 : 0.0}, ""}; }
field text(const char *name, const char *t)
{
    // Text of four characters such as "auto" is 1 x 4, while the empty text is 0 x 0, so it counts
    // as an empty value just as an empty number does.
    return {name, option_text, std::strlen(t) > 0 ? 1 : 0, static_cast<int64_t>(std::strlen(t)), {}, t};
}
// No elements and no data pointer, yet still a named field: the name has to be checked although
// there is no value to read.
field empty_number(const char *name) { return {name, option_number, 0, 0, {}, ""}; }
// A 1 x 1 value of an unsupported kind with a null data pointer. The size alone looks valid, so
// the reader has to reject it by its kind before it touches the data.
field other(const char *name) { return {name, option_other, 1, 1, {}, ""}; }

/* read_options over the fields as the adapter presents them. */
int32_t read_fields(const std::vector<field> &fields, call_options *options, call_error *error)
{
    // These records hold pointers only and are gone when the function returns. What options keeps
    // afterwards may therefore point into the fields, but not into this vector.
    std::vector<option_value> values;
    // The loop variable has to be a reference: with a copy, the name, data and text pointers
    // stored below would dangle after each turn. The order of the fields is kept, which the cases
    // on overriding and on the first error rely on.
    for (const field &f : fields)
        values.push_back({f.name.c_str(), f.kind, f.rows, f.cols,
                          f.data.empty() ? nullptr : f.data.data(), f.text.c_str()});
    return read_options(static_cast<int32_t>(values.size()), values.data(), options, error);
}

// Selects both the expected return value (1 for no_error, otherwise 0) and which of the two
// message patterns the failing name is put into.
enum expected_error { no_error, unknown_name, invalid_value };

// One row of the first table. The expected settings are given as a change to the defaults instead
// of a full struct, so a row mentions just what its fields affect.
struct options_case {
    const char *what;
    // Read from left to right; a name may appear twice to show that the later value wins, or that
    // an empty one does not.
    std::vector<field> fields;
    /* The defaults as the call must leave them. */
    std::function<void(call_options &)> result;
    // An error does not mean unchanged options: result still applies to a failing row, with the
    // fields read before the bad one.
    expected_error error;
    const char *failing; /* the field the message names */
};

// For rows that must end at the defaults, whether the field is refused, is empty, states the
// default value, or sets an earlier change back.
void keep(call_options &) {}

// Compares the settings that the first table can change. Density, mass kind, free and range are
// not among them; their own tests look at those members directly.
void expect_same_options(const call_options &got, const call_options &want)
{
    EXPECT_EQ(got.report, want.report);
    EXPECT_EQ(got.renumber, want.renumber);
    EXPECT_EQ(got.analysis.method, want.analysis.method);
    EXPECT_EQ(got.analysis.threads, want.analysis.threads);
    // Compared by bits, so that even a difference in the last place or in the sign of a zero
    // shows. As memcmp reports nothing but unequal, the two values are printed along with it.
    EXPECT_EQ(std::memcmp(&got.analysis.tolerance, &want.analysis.tolerance, sizeof(double)), 0)
        << got.analysis.tolerance << " vs " << want.analysis.tolerance;
    EXPECT_EQ(got.analysis.max_passes, want.analysis.max_passes);
    EXPECT_EQ(got.analysis.mass_normalise, want.analysis.mass_normalise);
    EXPECT_EQ(got.analysis.storage, want.analysis.storage);
}

// Both sides start from call_defaults, so most defaults can change without touching the table.
// Rows that use keep with a stated value do depend on them: "report true after 0" needs report to
// be 1 by default, and "solver inverse" needs that solver to be the default one.
TEST(ReadOptions, EachFieldItsValuesAndItsErrors)
{
    // The largest int32_t, which a double holds exactly. It marks the limit of maxit from both
    // sides: 2147483646 is accepted and 2147483647 is refused.
    const double largest = 2147483647.0;
    // Some rows depend on the limits in the header: 0.99e-14 has to lie below min_tolerance and
    // 0.0101 above max_tolerance, while the accepted values such as 2.5e-6 and 1e-3 have to lie
    // between them. Moving a limit may mean moving these numbers too.
    const options_case cases[] = {
        /* valid values */
        {"report 0", {number("report", 0)}, [](call_options &o) { o.report = 0; }, no_error, ""},
        {"report false", {logical("report", false)}, [](call_options &o) { o.report = 0; }, no_error, ""},
        {"report true after 0", {number("report", 0), logical("report", true)}, keep, no_error, ""},
        {"threads 1", {number("threads", 1)}, [](call_options &o) { o.analysis.threads = 1; }, no_error, ""},
        {"threads max_threads", {number("threads", max_threads)},
         [](call_options &o) { o.analysis.threads = max_threads; }, no_error, ""},
        {"tol", {number("tol", 2.5e-6)}, [](call_options &o) { o.analysis.tolerance = 2.5e-6; }, no_error, ""},
        {"tol at its least", {number("tol", min_tolerance)},
         [](call_options &o) { o.analysis.tolerance = min_tolerance; }, no_error, ""},
        {"tol at its largest", {number("tol", max_tolerance)},
         [](call_options &o) { o.analysis.tolerance = max_tolerance; }, no_error, ""},
        {"maxit 1", {number("maxit", 1)}, [](call_options &o) { o.analysis.max_passes = 1; }, no_error, ""},
        {"maxit 2^31 - 2", {number("maxit", largest - 1)},
         [](call_options &o) { o.analysis.max_passes = 2147483646; }, no_error, ""},
        {"normalise mass", {text("normalise", "mass")},
         [](call_options &o) { o.analysis.mass_normalise = 1; }, no_error, ""},
        {"normalise MASS", {text("normalise", "MASS")},
         [](call_options &o) { o.analysis.mass_normalise = 1; }, no_error, ""},
        {"normalise Length after mass", {text("normalise", "mass"), text("normalise", "Length")},
         keep, no_error, ""},
        {"solver inverse", {text("solver", "Inverse")}, keep, no_error, ""},
        {"solver lanczos", {text("solver", "LANCZOS")},
         [](call_options &o) { o.analysis.method = method_lanczos; }, no_error, ""},
        {"renumber", {logical("renumber", true)}, [](call_options &o) { o.renumber = 1; }, no_error, ""},
        {"renumber 0", {number("renumber", 0)}, keep, no_error, ""},
        {"every field at once",
         {number("maxit", 40), text("normalise", "mass"), number("tol", 1e-4), number("threads", 3),
          number("report", 0), text("solver", "inverse")},
         [](call_options &o) {
             // Filled by position: threads 3, tolerance 1e-4, max_passes 40, mass_normalise 1,
             // then the method. The order must follow the declaration of the struct. Members not
             // listed take their initial values, so storage must come out equal to its default for
             // the comparison to hold.
             o.analysis = {3, 1e-4, 40, 1, method_inverse};
             o.report = 0;
         },
         no_error, ""},
        /* an empty value keeps the default, whatever its kind */
        {"empty tol", {empty_number("tol")}, keep, no_error, ""},
        {"empty text for threads", {text("threads", "")}, keep, no_error, ""},
        {"empty value after a set one", {number("maxit", 5), empty_number("maxit")},
         [](call_options &o) { o.analysis.max_passes = 5; }, no_error, ""},
        /* unknown names, even with an empty value */
        {"unknown name", {number("tolerance", 1e-6)}, keep, unknown_name, "tolerance"},
        {"unknown name with an empty value", {empty_number("Tol")}, keep, unknown_name, "Tol"},
        /* wrong kind or size */
        {"tol as text", {text("tol", "1e-6")}, keep, invalid_value, "tol"},
        {"threads as logical", {logical("threads", true)}, keep, invalid_value, "threads"},
        {"report as text", {text("report", "on")}, keep, invalid_value, "report"},
        {"report of another kind", {other("report")}, keep, invalid_value, "report"},
        {"normalise as number", {number("normalise", 1)}, keep, invalid_value, "normalise"},
        {"tol 1 x 2", {numbers("tol", {1e-6, 1e-6})}, keep, invalid_value, "tol"},
        {"maxit 1 x 2", {numbers("maxit", {5, 5})}, keep, invalid_value, "maxit"},
        /* values out of range */
        {"tol 0", {number("tol", 0.0)}, keep, invalid_value, "tol"},
        {"tol negative", {number("tol", -1e-6)}, keep, invalid_value, "tol"},
        {"tol below its range", {number("tol", 0.99e-14)}, keep, invalid_value, "tol"},
        {"tol subnormal", {number("tol", 4.9e-324)}, keep, invalid_value, "tol"},
        {"tol above its range", {number("tol", 0.0101)}, keep, invalid_value, "tol"},
        {"tol 1", {number("tol", 1.0)}, keep, invalid_value, "tol"},
        {"tol NaN", {number("tol", nan_value)}, keep, invalid_value, "tol"},
        {"tol Inf", {number("tol", inf_value)}, keep, invalid_value, "tol"},
        {"threads 0", {number("threads", 0)}, keep, invalid_value, "threads"},
        {"threads 1.5", {number("threads", 1.5)}, keep, invalid_value, "threads"},
        {"threads max_threads + 1", {number("threads", max_threads + 1)}, keep, invalid_value, "threads"},
        {"threads NaN", {number("threads", nan_value)}, keep, invalid_value, "threads"},
        {"maxit 0", {number("maxit", 0)}, keep, invalid_value, "maxit"},
        {"maxit 2^31 - 1", {number("maxit", largest)}, keep, invalid_value, "maxit"},
        {"maxit Inf", {number("maxit", inf_value)}, keep, invalid_value, "maxit"},
        {"report 2", {number("report", 2)}, keep, invalid_value, "report"},
        {"normalise x", {text("normalise", "x")}, keep, invalid_value, "normalise"},
        {"normalise masses", {text("normalise", "masses")}, keep, invalid_value, "normalise"},
        {"solver other", {text("solver", "subspace")}, keep, invalid_value, "solver"},
        {"renumber 2", {number("renumber", 2)}, keep, invalid_value, "renumber"},
        /* the first bad field ends the reading: the ones before it are read,
         * it and the ones after it leave their defaults */
        {"bad field between good ones",
         {number("tol", 1e-5), text("normalise", "mass"), number("threads", 0), number("maxit", 7)},
         [](call_options &o) {
             // The fields tol and normalise come before the bad threads and have been stored when
             // the reading ends. The maxit of 7 comes after it, so max_passes must still be the
             // default.
             o.analysis.tolerance = 1e-5;
             o.analysis.mass_normalise = 1;
         },
         invalid_value, "threads"},
        {"unknown field between good ones",
         {number("report", 0), number("thread", 2), number("tol", 1e-3)},
         [](call_options &o) { o.report = 0; }, unknown_name, "thread"},
    };
    for (const options_case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each row, so that nothing set by one row, or left half read by a
        // failing one, reaches the next.
        call_options options = call_defaults;
        call_error error = {nullptr, ""};
        const int32_t ok = read_fields(c.fields, &options, &error);

        call_options want = call_defaults;
        c.result(want);
        // Runs for failing rows as well, before the error is looked at; this is what pins down
        // which fields were stored before the reading ended.
        expect_same_options(options, want);
        EXPECT_EQ(ok, c.error == no_error ? 1 : 0);
        if (c.error == no_error) {
            // The null id set before the call is the sign of success, so a valid call must leave
            // it alone.
            EXPECT_EQ(error.id, nullptr);
            continue;
        }
        // An ASSERT leaves the whole test, so the rows after a failing one are not run. It stands
        // before the checks that look at the id and its message.
        ASSERT_NE(error.id, nullptr);
        EXPECT_STREQ(error.id, "torvak_s:options");
        const std::string name = c.failing;
        // The right side is a std::string, so the characters are compared, not addresses. For
        // "thread" it reads "Unbekannte Option thread fuer torvak_s.", for a bad tol "Option tol
        // von torvak_s hat einen ungueltigen Wert."
        EXPECT_EQ(error.text, c.error == unknown_name
                                  ? "Unbekannte Option " + name + " fuer torvak_s."
                                  : "Option " + name + " von torvak_s hat einen ungueltigen Wert.");
    }
}

/* density: a vector of finite values, none negative, kept by reference;
 * mass: its kind. */
TEST(ReadOptions, DensityAndMass)
{
    // Two refusals are kept apart: this one is for a vector of numbers with a negative, NaN or
    // infinite entry, the one below for a wrong kind or for a shape that is no vector.
    const char *bad_values = "Werte der Option density von torvak_s muessen endlich und nicht "
                             "negativ sein.";
    const char *invalid = "Option density von torvak_s hat einen ungueltigen Wert.";
    struct density_case {
        const char *what;
        std::vector<field> fields;
        int64_t count; /* density values kept; -1: the call fails */
        // Compared only when the call succeeds; failing rows carry a 0 that is never looked at.
        int32_t kind;
        const char *message;
    };
    // The same three values as a 3 x 1 column. The zero in it has to be accepted, since only
    // negative entries are refused, down to one as small as -1e-300.
    field column = numbers("density", {1.0, 2.0, 0.0});
    column.rows = 3;
    column.cols = 1;
    // Four valid values laid out 2 x 2, so the shape is the sole reason for refusing them.
    field square = numbers("density", {1.0, 2.0, 3.0, 4.0});
    square.rows = 2;
    square.cols = 2;
    const density_case cases[] = {
        {"one value", {number("density", 7.85)}, 1, mass_consistent, ""},
        {"a row", {numbers("density", {1.0, 2.0})}, 2, mass_consistent, ""},
        {"a column, a zero among them", {column}, 3, mass_consistent, ""},
        {"lumped", {number("density", 2.0), text("mass", "Lumped")}, 1, mass_lumped, ""},
        {"consistent", {text("mass", "consistent"), number("density", 2.0)}, 1, mass_consistent,
         ""},
        {"mass alone: kept, to no effect", {text("mass", "lumped")}, 0, mass_lumped, ""},
        {"empty density", {empty_number("density")}, 0, mass_consistent, ""},
        {"negative", {numbers("density", {1.0, -1e-300})}, -1, 0, bad_values},
        {"NaN", {number("density", nan_value)}, -1, 0, bad_values},
        {"Inf", {number("density", inf_value)}, -1, 0, bad_values},
        {"a matrix", {square}, -1, 0, invalid},
        {"as text", {text("density", "7.85")}, -1, 0, invalid},
        {"logical", {logical("density", true)}, -1, 0, invalid},
        {"mass other", {text("mass", "diagonal")}, -1, 0,
         "Option mass von torvak_s hat einen ungueltigen Wert."},
    };
    for (const density_case &c : cases) {
        SCOPED_TRACE(c.what);
        call_options options = call_defaults;
        call_error error = {nullptr, ""};
        const int32_t ok = read_fields(c.fields, &options, &error);
        // The negative count marks a row that must fail, as a count of 0 is a valid result: no
        // density was given, or an empty one.
        if (c.count < 0) {
            EXPECT_EQ(ok, 0);
            ASSERT_NE(error.id, nullptr);
            EXPECT_STREQ(error.id, "torvak_s:options");
            EXPECT_STREQ(error.text, c.message);
            continue;
        }
        ASSERT_EQ(ok, 1) << error.text;
        EXPECT_EQ(options.density_count, c.count);
        // Finds the field whose buffer the options should point to. It stays null for a row
        // without a density, such as mass alone.
        const field *given = nullptr;
        for (const field &f : c.fields)
            if (f.name == "density")
                given = &f;
        // Compares addresses, not values: a copy of the density would fail here. The row's own
        // fields were passed by reference, so their buffer is the one that was presented. With a
        // count of 0 the pointer must be null, and given is not dereferenced.
        EXPECT_EQ(options.density, c.count > 0 ? given->data.data() : nullptr);
        EXPECT_EQ(options.analysis.mass_kind, c.kind);
    }
}

/* storage: auto, band or sparse in any case; sparse only with the Lanczos
 * solver, in whichever order the two fields come, and only where CHOLMOD is
 * built in. */
TEST(ReadOptions, Storage)
{
    const char *invalid = "Option storage von torvak_s hat einen ungueltigen Wert.";
    const char *lanczos_only =
        "Option storage = 'sparse' von torvak_s gilt nur mit solver = 'lanczos'.";
    const char *needs_cholmod = "Option storage = 'sparse' von torvak_s braucht CHOLMOD "
                                "(SuiteSparse), ohne das dieses torvak_s gebaut ist.";
    // Asked at run time, so the same table fits builds with and without CHOLMOD: a valid sparse
    // request expects either success or the message that CHOLMOD is needed.
    const bool cholmod = sparse_available() != 0;
    struct storage_case {
        const char *what;
        std::vector<field> fields;
        int32_t storage, method; /* the settings read, when no message */
        const char *message;     /* "" when the fields are valid */
    };
    // The pairing of sparse with the solver has to be judged on the final settings, not field by
    // field: sparse before lanczos is accepted, sparse followed by band is valid without lanczos,
    // and lanczos, sparse, inverse is refused because inverse comes last. "band " and "spar" show
    // that the whole word must match, with case alone ignored.
    const storage_case cases[] = {
        {"auto", {text("storage", "auto")}, storage_auto, method_inverse, ""},
        {"Band", {text("storage", "Band")}, storage_band, method_inverse, ""},
        {"band with the Lanczos solver", {text("solver", "lanczos"), text("storage", "BAND")},
         storage_band, method_lanczos, ""},
        {"SPARSE after the Lanczos solver", {text("solver", "lanczos"), text("storage", "SPARSE")},
         storage_sparse, method_lanczos, cholmod ? "" : needs_cholmod},
        {"sparse before the Lanczos solver", {text("storage", "sparse"), text("solver", "Lanczos")},
         storage_sparse, method_lanczos, cholmod ? "" : needs_cholmod},
        {"sparse, then band", {text("storage", "sparse"), text("storage", "band")}, storage_band,
         method_inverse, ""},
        {"empty value", {text("storage", "")}, storage_auto, method_inverse, ""},
        {"sparse without a solver", {text("storage", "sparse")}, 0, 0, lanczos_only},
        {"sparse with the default solver", {text("solver", "inverse"), text("storage", "Sparse")},
         0, 0, lanczos_only},
        {"sparse, the solver changed back",
         {text("solver", "lanczos"), text("storage", "sparse"), text("solver", "inverse")}, 0, 0,
         lanczos_only},
        {"dense", {text("solver", "lanczos"), text("storage", "dense")}, 0, 0, invalid},
        {"a trailing blank", {text("storage", "band ")}, 0, 0, invalid},
        {"a prefix", {text("storage", "spar")}, 0, 0, invalid},
        {"a number", {number("storage", 2)}, 0, 0, invalid},
        {"a logical", {logical("storage", true)}, 0, 0, invalid},
    };
    for (const storage_case &c : cases) {
        SCOPED_TRACE(c.what);
        call_options options = call_defaults;
        call_error error = {nullptr, ""};
        const int32_t ok = read_fields(c.fields, &options, &error);
        // An empty message marks a row that must succeed; otherwise the zeros given for storage
        // and method are not looked at.
        if (c.message[0] != '\0') {
            EXPECT_EQ(ok, 0);
            ASSERT_NE(error.id, nullptr);
            EXPECT_STREQ(error.id, "torvak_s:options");
            EXPECT_STREQ(error.text, c.message);
            continue;
        }
        ASSERT_EQ(ok, 1) << error.text;
        EXPECT_EQ(error.id, nullptr);
        EXPECT_EQ(options.analysis.storage, c.storage);
        EXPECT_EQ(options.analysis.method, c.method);
    }
    // The rows for "auto" and for the empty value cannot tell a value that was read from an
    // untouched default, so the default itself is checked here.
    EXPECT_EQ(call_defaults.analysis.storage, storage_auto);
}

/* The density against the model: one value or nelem, for a type without
 * its own mass. */
TEST(CheckDensity, LengthAndType)
{
    // Three values for the longest case; no row may state a larger count than this array holds.
    const double values[3] = {1.0, 2.0, 3.0};
    /* Three plane truss bars (type 10), or three beams with their own mass
     * (10015); check_density reads the counts only. */
    model_view truss = {2, 2, 2, 1, 3, 4, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr, nullptr};
    // Neither 10 nor 10015 is among these numbers, so the type named in the message has to be
    // derived from the counts. The pointers are null, so a check that followed one of them would
    // not get through this test.
    model_view own_mass = {1, 2, 2, 2, 3, 4, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr};
    struct check_case {
        const char *what;
        // A reference to one of the two models above, which must therefore be declared before the
        // table and outlive it.
        const model_view &m;
        int64_t count;
        const char *message; /* "" when it fits */
    };
    // With three elements, 0, 1 and 3 values pass and 2 do not. The last row gives a single value,
    // a length that would fit, so its refusal comes from the element type.
    const check_case cases[] = {
        {"no density", truss, 0, ""},
        {"one value", truss, 1, ""},
        {"one per element", truss, 3, ""},
        {"two for three elements", truss, 2,
         "Option density von torvak_s muss ein Wert oder ein Vektor mit nelem = 3 Werten sein."},
        {"a type with its own mass", own_mass, 1,
         "Option density von torvak_s gilt nicht fuer den Elementtyp 10015: seine Parameter ep "
         "enthalten die Masse bereits."},
    };
    for (const check_case &c : cases) {
        SCOPED_TRACE(c.what);
        call_options options = call_defaults;
        // Sets the options by hand, bypassing read_options, in the form it leaves them: a null
        // pointer goes with a count of 0.
        options.density = c.count > 0 ? values : nullptr;
        options.density_count = c.count;
        call_error error = {nullptr, ""};
        const int32_t ok = check_density(options, c.m, &error);
        EXPECT_EQ(ok, c.message[0] == '\0' ? 1 : 0);
        // The message is compared only after a refusal. Should the call wrongly succeed, the
        // comparison of ok above has already reported it.
        if (ok == 0) {
            EXPECT_STREQ(error.id, "torvak_s:options");
            EXPECT_STREQ(error.text, c.message);
        }
    }
}

/* free (like report) and range ([wlo whi] in rad/s): the Lanczos solver's
 * options, which select it unless solver is given, in either order, and
 * conflict with solver 'inverse'. */
TEST(ReadOptions, FreeAndRange)
{
    const std::string range_values = "Option range von torvak_s muss [wlo whi] in rad/s sein: wlo "
                                     "endlich und nicht negativ, whi groesser als wlo (Inf erlaubt).";
    const std::string invalid_free = "Option free von torvak_s hat einen ungueltigen Wert.";
    const std::string invalid_range = "Option range von torvak_s hat einen ungueltigen Wert.";
    // The common end of the two messages that name a single option. The message for both options
    // is written out in full because its verbs are plural.
    const std::string lanczos_only = " gilt nur mit solver = 'lanczos', den sie ohne die Option "
                                     "solver selbst waehlt.";
    const std::string free_inverse = "Option free = true von torvak_s" + lanczos_only;
    const std::string range_inverse = "Option range von torvak_s" + lanczos_only;
    const std::string both_inverse = "Optionen free und range von torvak_s gelten nur mit solver = "
                                     "'lanczos', den sie ohne die Option solver selbst waehlen.";
    // Empty where CHOLMOD is built in, which turns the row using it into one that must succeed;
    // otherwise that row expects this text.
    const std::string needs_cholmod = sparse_available() ? "" : "Option storage = 'sparse' von "
        "torvak_s braucht CHOLMOD (SuiteSparse), ohne das dieses torvak_s gebaut ist.";
    field column = numbers("range", {1.0, 8.0});
    column.rows = 2;
    column.cols = 1;
    field square = numbers("range", {1.0, 2.0, 3.0, 4.0});
    square.rows = 2;
    square.cols = 2;
    // The data 0 and 1 would be a proper range as numbers, with a valid lower end and a larger
    // upper one, so only the logical kind can cause the refusal.
    field pair_of_logicals = logical("range", true);
    pair_of_logicals.cols = 2;
    pair_of_logicals.data = {0.0, 1.0};
    struct spectrum_case {
        const char *what;
        std::vector<field> fields;
        int32_t free, windowed;
        // Compared only for rows with windowed set; the zeros elsewhere say nothing about what the
        // options hold.
        double lo, hi;
        int32_t method;
        std::string message; /* "" when the fields are valid */
    };
    // The solver is chosen from the final settings: free set to true and then to false ends at
    // inverse again, while an empty range after [1 2] keeps that range and so Lanczos. A range of
    // numbers with a wrong size or wrong ends gets range_values, one of a wrong kind
    // invalid_range. The lower end 1e160 is finite, but its square, 1e320, exceeds the largest
    // double of about 1.8e308. A bad field is reported ahead of a solver conflict, as the last row
    // shows.
    const spectrum_case cases[] = {
        /* valid values: each selects the Lanczos solver */
        {"free true", {logical("free", true)}, 1, 0, 0, 0, method_lanczos, ""},
        {"free 1", {number("free", 1)}, 1, 0, 0, 0, method_lanczos, ""},
        {"range", {numbers("range", {2.0, 50.0})}, 0, 1, 2, 50, method_lanczos, ""},
        {"range as a column", {column}, 0, 1, 1, 8, method_lanczos, ""},
        {"range up to Inf", {numbers("range", {0.0, inf_value})}, 0, 1, 0, inf_value,
         method_lanczos, ""},
        {"range from -0", {numbers("range", {-0.0, 3.0})}, 0, 1, 0, 3, method_lanczos, ""},
        {"free and range", {numbers("range", {0.0, 9.0}), logical("free", true)}, 1, 1, 0, 9,
         method_lanczos, ""},
        {"free, then solver lanczos", {logical("free", true), text("solver", "lanczos")}, 1, 0, 0,
         0, method_lanczos, ""},
        {"solver lanczos, then range", {text("solver", "Lanczos"), numbers("range", {1.0, 2.0})},
         0, 1, 1, 2, method_lanczos, ""},
        {"an empty solver is no choice", {text("solver", ""), logical("free", true)}, 1, 0, 0, 0,
         method_lanczos, ""},
        {"sparse storage before range", {text("storage", "sparse"), numbers("range", {1.0, 2.0})},
         0, 1, 1, 2, method_lanczos, needs_cholmod},
        /* the defaults: the solver stays as it was */
        {"free false", {logical("free", false)}, 0, 0, 0, 0, method_inverse, ""},
        {"free 0 with solver inverse", {number("free", 0), text("solver", "inverse")}, 0, 0, 0, 0,
         method_inverse, ""},
        {"free true, then false", {logical("free", true), logical("free", false)}, 0, 0, 0, 0,
         method_inverse, ""},
        {"empty free", {empty_number("free")}, 0, 0, 0, 0, method_inverse, ""},
        {"empty range", {empty_number("range")}, 0, 0, 0, 0, method_inverse, ""},
        {"empty range after a set one", {numbers("range", {1.0, 2.0}), empty_number("range")}, 0,
         1, 1, 2, method_lanczos, ""},
        /* invalid values */
        {"free 2", {number("free", 2)}, 0, 0, 0, 0, 0, invalid_free},
        {"free 0.5", {number("free", 0.5)}, 0, 0, 0, 0, 0, invalid_free},
        {"free NaN", {number("free", nan_value)}, 0, 0, 0, 0, 0, invalid_free},
        {"free as text", {text("free", "true")}, 0, 0, 0, 0, 0, invalid_free},
        {"free 1 x 2", {numbers("free", {1.0, 1.0})}, 0, 0, 0, 0, 0, invalid_free},
        {"free of another kind", {other("free")}, 0, 0, 0, 0, 0, invalid_free},
        {"range of one value", {number("range", 5)}, 0, 0, 0, 0, 0, range_values},
        {"range of three values", {numbers("range", {1.0, 2.0, 3.0})}, 0, 0, 0, 0, 0, range_values},
        {"range 2 x 2", {square}, 0, 0, 0, 0, 0, range_values},
        {"range below zero", {numbers("range", {-1.0, 5.0})}, 0, 0, 0, 0, 0, range_values},
        {"range from -Inf", {numbers("range", {-inf_value, 5.0})}, 0, 0, 0, 0, 0, range_values},
        {"range from Inf", {numbers("range", {inf_value, inf_value})}, 0, 0, 0, 0, 0, range_values},
        {"range from NaN", {numbers("range", {nan_value, 5.0})}, 0, 0, 0, 0, 0, range_values},
        {"range to NaN", {numbers("range", {1.0, nan_value})}, 0, 0, 0, 0, 0, range_values},
        {"range of equal ends", {numbers("range", {3.0, 3.0})}, 0, 0, 0, 0, 0, range_values},
        {"range the wrong way round", {numbers("range", {5.0, 3.0})}, 0, 0, 0, 0, 0, range_values},
        {"range from a wlo whose square overflows", {numbers("range", {1e160, inf_value})}, 0, 0,
         0, 0, 0, range_values},
        {"range as text", {text("range", "1 2")}, 0, 0, 0, 0, 0, invalid_range},
        {"range of logicals", {pair_of_logicals}, 0, 0, 0, 0, 0, invalid_range},
        {"range of another kind", {other("range")}, 0, 0, 0, 0, 0, invalid_range},
        /* the default solver asked for explicitly, in either order */
        {"free after solver inverse", {text("solver", "inverse"), logical("free", true)}, 0, 0, 0,
         0, 0, free_inverse},
        {"free before solver inverse", {number("free", 1), text("solver", "Inverse")}, 0, 0, 0, 0,
         0, free_inverse},
        {"range with solver inverse", {numbers("range", {1.0, 2.0}), text("solver", "inverse")},
         0, 0, 0, 0, 0, range_inverse},
        {"both with solver inverse",
         {logical("free", true), text("solver", "inverse"), numbers("range", {0.0, 2.0})}, 0, 0,
         0, 0, 0, both_inverse},
        {"the solver changed back to inverse",
         {text("solver", "lanczos"), logical("free", true), text("solver", "inverse")}, 0, 0, 0,
         0, 0, free_inverse},
        {"an invalid field is named before the conflict",
         {text("solver", "inverse"), logical("free", true), number("tol", 0)}, 0, 0, 0, 0, 0,
         "Option tol von torvak_s hat einen ungueltigen Wert."},
    };
    for (const spectrum_case &c : cases) {
        SCOPED_TRACE(c.what);
        call_options options = call_defaults;
        call_error error = {nullptr, ""};
        const int32_t ok = read_fields(c.fields, &options, &error);
        if (!c.message.empty()) {
            EXPECT_EQ(ok, 0);
            ASSERT_NE(error.id, nullptr);
            EXPECT_STREQ(error.id, "torvak_s:options");
            EXPECT_EQ(error.text, c.message);
            continue;
        }
        // Stops here if a valid row is refused and prints the message received, which tells more
        // than the return value alone.
        ASSERT_EQ(ok, 1) << error.text;
        const analysis_options &a = options.analysis;
        EXPECT_EQ(a.free_modes, c.free);
        EXPECT_EQ(a.windowed, c.windowed);
        EXPECT_EQ(a.method, c.method);
        // Without a window the ends have no stated value, so they are left out of the comparison.
        if (c.windowed != 0) {
            EXPECT_EQ(a.range_lo, c.lo);
            // Since -0.0 equals 0.0, the comparison above would accept a negative zero. The sign
            // is checked apart, so a range given from -0.0 has to arrive with +0.0 as its lower
            // end.
            EXPECT_FALSE(std::signbit(a.range_lo));
            EXPECT_EQ(a.range_hi, c.hi);
        }
    }
}

// Calls read_options directly instead of through read_fields, because the data pointer of an empty
// vector need not be null.
TEST(ReadOptions, NoFieldsKeepTheDefaults)
{
    call_options options = call_defaults;
    call_error error = {nullptr, ""};
    // With a count of 0 the null array must not be read, and the call counts as a success.
    EXPECT_EQ(read_options(0, nullptr, &options, &error), 1);
    expect_same_options(options, call_defaults);
}

} // namespace
