#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "band/band.h"
#include "base/base.h"
#include "gateway/gateway.h"
#include "support/capture.h"
#include "support/plain_results.h"
#include "support/scripted_poll.h"
#include "support/model_store_helpers.h"

using namespace torvak;

namespace {

/* Sets the counts of the store and allocates its arrays. */
void alloc_store(int32_t ncoor, int32_t ndof, int32_t nenode, int32_t nepar, int32_t nelem,
                 int32_t nnode)
{
    set_counts(ncoor, ndof, nenode, nepar, nelem, nnode);
    ASSERT_EQ(model_alloc(), 1);
}

/* One node with three DOFs, no elements: K = diag of the springs 1, 4, 9 and
 * M = diag of the masses 1, 1, 1, so λ = 1, 4, 9 with unit-vector modes. */
void fill_spring_node()
{
    alloc_store(2, 3, 2, 3, 0, 1);
    for (int i = 0; i < 3; i++) {
        model.mk[i] = 1.0;
        model.sc[i] = (i + 1.0) * (i + 1.0);
    }
}

/* The analysis run directly on a copy of the store: the row-major mode block
 * and the eigenvalues that build_results must hand out. */
struct direct_run {
    int32_t nconv;
    std::vector<double> lambda, modes;
};

direct_run run_directly(int32_t neig)
{
    std::vector<double> xy(model.xy, model.xy + 2), ep(3), mk(model.mk, model.mk + 3),
        sc(model.sc, model.sc + 3);
    std::vector<int32_t> km(2), eltype(1), codes(model.support_codes, model.support_codes + 1);
    direct_run d;
    d.lambda.assign(neig, 0.0);
    d.modes.assign(3 * neig, 0.0);
    report_capture cap;
    d.nconv = eigen_analysis(neig, model_view{2, 3, 2, 3, 0, 1, xy.data(), km.data(), eltype.data(),
        ep.data(), mk.data(), codes.data(), sc.data()}, d.lambda.data(), d.modes.data());
    return d;
}

TEST(BuildResults, OutputsAreTransposedFromTheModeBlock)
{
    int64_t live = alloc_live_count();
    fill_spring_node();
    direct_run d = run_directly(2);
    ASSERT_EQ(d.nconv, 2);
    plain_results res;
    result_output out = res.sink();
    call_error error = {nullptr, ""};
    report_capture cap;
    ASSERT_EQ(build_results(3, 2, nullptr, &out, &error), 1);
    EXPECT_EQ(alloc_live_count(), live);
    EXPECT_EQ(model.xy, nullptr);

    ASSERT_TRUE(res.outputs[0].created);
    EXPECT_EQ(res.outputs[0].data, std::vector<double>{2.0});
    ASSERT_EQ(res.outputs[1].rows, 1);
    ASSERT_EQ(res.outputs[1].cols, 2);
    EXPECT_EQ(res.outputs[1].data,
              (std::vector<double>{std::sqrt(d.lambda[0]), std::sqrt(d.lambda[1])}));
    EXPECT_NEAR(res.outputs[1].data[1], 2.0, 1e-6); /* λ = 1, 4: the right pair */
    ASSERT_EQ(res.outputs[2].rows, 3);
    ASSERT_EQ(res.outputs[2].cols, 2);
    /* entry (r, c) of the output is entry r·nconv + c of the block */
    const std::vector<double> &s = res.outputs[2].data;
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 2; c++)
            EXPECT_EQ(s[c * 3 + r], d.modes[r * 2 + c]) << r << ", " << c;
    EXPECT_NEAR(std::fabs(s[0]), 1.0, 1e-6); /* column 0 is e1, column 1 is e2 */
    EXPECT_NEAR(std::fabs(s[4]), 1.0, 1e-6);
}

TEST(BuildResults, TwoOutputsCreateNoThird)
{
    fill_spring_node();
    direct_run d = run_directly(1);
    plain_results res;
    result_output out = res.sink();
    call_error error = {nullptr, ""};
    report_capture cap;
    ASSERT_EQ(build_results(2, 1, nullptr, &out, &error), 1);
    EXPECT_TRUE(res.outputs[1].created);
    EXPECT_FALSE(res.outputs[2].created);
    EXPECT_EQ(res.outputs[1].data, std::vector<double>{std::sqrt(d.lambda[0])});
    /* the report ran to its end: the analysis, expansion included, ran in full */
    EXPECT_NE(cap.str().find("Iterationen\n\n"), std::string::npos);
}

TEST(BuildResults, FailedAnalysisGivesEmptyOutputsWithoutError)
{
    fill_spring_node();
    model.sc[1] = 0.0; /* a DOF without stiffness: K is singular */
    plain_results res;
    result_output out = res.sink();
    call_error error = {nullptr, ""};
    report_capture cap;
    ASSERT_EQ(build_results(3, 2, nullptr, &out, &error), 1);
    EXPECT_EQ(res.outputs[0].data, std::vector<double>{0.0});
    EXPECT_EQ(res.outputs[1].rows, 1);
    EXPECT_EQ(res.outputs[1].cols, 0);
    EXPECT_EQ(res.outputs[2].rows, 3);
    EXPECT_EQ(res.outputs[2].cols, 0);
}

TEST(BuildResults, BuffersThatCannotBeObtainedEndInTheMemoryMessage)
{
    for (int fail : {1, 2}) {
        int64_t live = alloc_live_count();
        fill_spring_node();
        plain_results res;
        result_output out = res.sink();
        call_error error = {nullptr, ""};
        alloc_fail_at(fail);
        EXPECT_EQ(build_results(3, 2, nullptr, &out, &error), 0);
        alloc_fail_at(0);
        EXPECT_STREQ(error.text, "torvak_s: Nicht genuegend Speicher fuer FEM-Modell.");
        EXPECT_FALSE(res.outputs[0].created);
        EXPECT_EQ(model.sc, nullptr);
        EXPECT_EQ(alloc_live_count(), live);
    }
}

TEST(BuildResults, ModeBlockBeyondTheAddressSpaceIsRefused)
{
    fill_spring_node();
    plain_results res;
    result_output out = res.sink();
    call_error error = {nullptr, ""};
    model.nnode = INT32_MAX; /* n·neig·8 bytes overflows 64 bits; arrays untouched */
    model.ndof = INT32_MAX;
    EXPECT_EQ(build_results(3, 8, nullptr, &out, &error), 0);
    EXPECT_STREQ(error.text, "torvak_s: Nicht genuegend Speicher fuer FEM-Modell.");
}

} // namespace

namespace {

/* Two nodes with three DOFs each and no elements, DOF 1 of node 1 held: K
 * is the diagonal of the springs, M of the masses. */
void fill_spring_nodes(const std::vector<double> &springs, const std::vector<double> &masses,
                       const std::vector<int32_t> &codes)
{
    alloc_store(2, 3, 2, 3, 0, 2);
    for (int i = 0; i < 6; i++) {
        model.sc[i] = springs[i];
        model.mk[i] = masses[i];
    }
    model.support_codes[0] = codes[0];
    model.support_codes[1] = codes[1];
}

const std::vector<double> good_springs = {1, 4, 9, 16, 25, 36}, unit_masses = {1, 1, 1, 1, 1, 1};
/* Free DOFs 1 … 5; the reduced K is diag(4, 9, 16, −2, 36): row 3 (global
 * DOF 4, node 2 DOF 2) has the pivot −2. */
const std::vector<double> refused_springs = {1, 4, 9, 16, -2, 36};
const std::vector<int32_t> first_dof_held = {1, 0};

/* Cantilever of three beams with consistent mass (10015), clamped at node
 * 1, which carries a spring and a mass on its supported deflection; the tip
 * has a spring and a mass too. */
void fill_cantilever()
{
    alloc_store(1, 2, 2, 2, 3, 4);
    for (int k = 0; k < 4; k++)
        model.xy[k] = 1.25 * k;
    for (int e = 0; e < 3; e++) {
        model.km[2 * e] = e + 1;
        model.km[2 * e + 1] = e + 2;
        model.ep[2 * e] = 2.0 + e;
        model.ep[2 * e + 1] = 0.5;
    }
    model.support_codes[0] = 12;
    model.mk[0] = 0.3;
    model.sc[0] = 50.0;
    model.mk[6] = 0.2;
    model.sc[6] = 3.0;
}

/* A copy of the store: the analysis run on it directly, and its K and M as
 * the band layer assembles them, as dense matrices. */
struct store_copy {
    int32_t ncoor, ndof, nenode, nepar, nelem, nnode, n;
    std::vector<double> xy, ep, mk, sc;
    std::vector<int32_t> km, eltype, codes;

    store_copy()
        : ncoor(model.ncoor), ndof(model.ndof), nenode(model.nenode), nepar(model.nepar),
          nelem(model.nelem), nnode(model.nnode), n(model.nnode * model.ndof),
          xy(model.xy, model.xy + nnode * ncoor), ep(model.ep, model.ep + nelem * nepar),
          mk(model.mk, model.mk + n), sc(model.sc, model.sc + n),
          km(model.km, model.km + nelem * nenode),
          eltype(static_cast<size_t>(nelem) * eltype_record + 1, 0), /* the store's are all 0 */
          codes(model.support_codes, model.support_codes + nnode)
    {
    }

    int32_t analyse(int32_t neig, analysis_info *info, std::vector<double> &lambda)
    {
        lambda.assign(neig, 0.0);
        std::vector<double> modes(static_cast<size_t>(n) * neig);
        report_capture cap;
        return eigen_analysis(neig, model_view{ncoor, ndof, nenode, nepar, nelem, nnode, xy.data(),
            km.data(), eltype.data(), ep.data(), mk.data(), codes.data(), sc.data()}, lambda.data(),
            modes.data(), nullptr, info);
    }

    void dense_km(std::vector<double> &dK, std::vector<double> &dM)
    {
        int32_t order = 0;
        const int32_t hbw = half_bandwidth(km.data(), eltype.data(), nelem, nenode, ndof, nnode, &order);
        std::vector<double> K(static_cast<size_t>(n) * hbw, 0.0), M(K.size(), 0.0);
        for (int32_t i = 0; i < n; i++)
            M[static_cast<size_t>(i) * hbw] = mk[i];
        ASSERT_EQ(assemble_km(K.data(), M.data(), n, hbw, nelem, nnode, ncoor, ndof, nenode, nepar,
                              xy.data(), km.data(), eltype.data(), ep.data()),
                  1);
        add_springs(K.data(), hbw, sc.data(), nnode, ndof);
        dK.assign(static_cast<size_t>(n) * n, 0.0);
        dM.assign(dK.size(), 0.0);
        for (int32_t i = 0; i < n; i++)
            for (int32_t j = i; j < n && j < i + hbw; j++) {
                const double k = K[static_cast<size_t>(i) * hbw + j - i];
                const double m = M[static_cast<size_t>(i) * hbw + j - i];
                dK[static_cast<size_t>(i) * n + j] = dK[static_cast<size_t>(j) * n + i] = k;
                dM[static_cast<size_t>(i) * n + j] = dM[static_cast<size_t>(j) * n + i] = m;
            }
    }
};

/* The dense matrix of a sparse field; its rows must ascend within each
 * column and hold no explicit zero. */
std::vector<double> dense_of_field(const plain_field &f)
{
    const int64_t n = f.matrix.rows;
    std::vector<double> d(static_cast<size_t>(n * n), 0.0);
    EXPECT_EQ(f.matrix.cols, n);
    EXPECT_EQ(static_cast<int64_t>(f.jc.size()), n + 1);
    EXPECT_EQ(f.jc[0], 0);
    EXPECT_EQ(f.jc[n], static_cast<int64_t>(f.ir.size()));
    for (int64_t j = 0; j < n; j++)
        for (int64_t p = f.jc[j]; p < f.jc[j + 1]; p++) {
            if (p > f.jc[j]) {
                EXPECT_LT(f.ir[p - 1], f.ir[p]) << "column " << j;
            }
            EXPECT_NE(f.matrix.data[p], 0.0) << "column " << j;
            d[static_cast<size_t>(f.ir[p] * n + j)] = f.matrix.data[p];
        }
    return d;
}

double scalar_field(const plain_results &res, int32_t f)
{
    const plain_field &p = res.info[f];
    EXPECT_TRUE(p.set) << info_field_names[f];
    EXPECT_EQ(p.matrix.rows, 1) << info_field_names[f];
    EXPECT_EQ(p.matrix.cols, 1) << info_field_names[f];
    return p.matrix.data.empty() ? -1.0 : p.matrix.data[0];
}

} // namespace

TEST(BuildResults, FourthOutputTellsHowTheCallWent)
{
    const int64_t live = alloc_live_count();
    fill_cantilever();
    store_copy copy;
    std::vector<double> dK, dM, lambda, residual(2, -1.0);
    copy.dense_km(dK, dM);
    analysis_info direct = {};
    direct.residual = residual.data();
    ASSERT_EQ(copy.analyse(2, &direct, lambda), 2);

    plain_results res;
    result_output out = res.sink();
    call_error error = {nullptr, ""};
    report_capture cap;
    ASSERT_EQ(build_results(4, 2, nullptr, &out, &error), 1) << error.text;
    EXPECT_EQ(alloc_live_count(), live);
    EXPECT_EQ(model.xy, nullptr);

    ASSERT_TRUE(res.info_created);
    EXPECT_EQ(res.info[info_status].text, "converged");
    EXPECT_EQ(scalar_field(res, info_n), 6.0);
    EXPECT_EQ(scalar_field(res, info_hbw), 4.0);
    EXPECT_EQ(scalar_field(res, info_passes), direct.passes);
    EXPECT_GT(direct.passes, 0);
    EXPECT_GE(scalar_field(res, info_assembly_seconds), 0.0);
    EXPECT_GE(scalar_field(res, info_solve_seconds), 0.0);
    const plain_matrix &r = res.info[info_residual].matrix;
    EXPECT_EQ(r.rows, 1);
    EXPECT_EQ(r.cols, 2);
    EXPECT_EQ(r.data, residual);
    for (int32_t f : {info_row, info_node, info_dof, info_pivot})
        EXPECT_FALSE(res.info[f].set) << info_field_names[f];

    EXPECT_EQ(res.info[info_K].matrix.rows, 8);
    EXPECT_EQ(dense_of_field(res.info[info_K]), dK);
    EXPECT_EQ(dense_of_field(res.info[info_M]), dM);
    /* K and M are kept before the supports: the clamped node's spring and mass. */
    EXPECT_GT(dK[0], 50.0);
    EXPECT_GT(dM[0], 0.3);
    EXPECT_EQ(scalar_field(res, info_element_type), 10015.0);
}

/* An element that takes no part is named by the first warning, ahead of
 * the warnings of the analysis; with nepar 1 no type fits. */
TEST(BuildResults, SkippedElementsComeFirstInTheWarnings)
{
    struct skip_case {
        const char *what;
        std::function<void()> change;
        double element_type;
        std::string first; /* "" when no element is skipped */
    };
    const skip_case cases[] = {
        {"every element computed", [] {}, 10015, ""},
        {"element 2 of zero length", [] { model.xy[2] = model.xy[1]; }, 10015,
         "Element 2 wird nicht verwendet (Elementtyp 10015, Laenge unter 1e-08); es traegt "
         "nichts zu K und M bei."},
        {"one parameter per element", [] { model.nepar = 1; }, 0,
         "3 Elemente werden nicht verwendet: Element 1, Element 2 und Element 3 (kein "
         "Elementtyp passt zu ncoor = 1, ndof = 2, nenode = 2, nepar = 1); sie tragen nichts "
         "zu K und M bei."},
    };
    for (const skip_case &c : cases) {
        SCOPED_TRACE(c.what);
        fill_cantilever();
        c.change();
        plain_results res;
        result_output out = res.sink();
        call_error error = {nullptr, ""};
        call_warnings warnings = {};
        report_capture cap;
        ASSERT_EQ(build_results(4, 2, nullptr, &out, &error, &warnings), 1) << error.text;
        EXPECT_EQ(scalar_field(res, info_element_type), c.element_type);
        bool skipped = false;
        for (int32_t k = 0; k < warnings.count; k++)
            skipped = skipped || std::string(warnings.id[k]) == "torvak_s:elementSkipped";
        EXPECT_EQ(skipped, !c.first.empty());
        if (!c.first.empty()) {
            ASSERT_GE(warnings.count, 1);
            EXPECT_STREQ(warnings.id[0], "torvak_s:elementSkipped");
            EXPECT_EQ(warnings.text[0], c.first);
        }
    }
}

/* free and range reach the solver and come back in info and the
 * warnings. Free DOFs 1 … 5 with unit masses: the springs are the
 * eigenvalues. */
TEST(BuildResults, FreeAndRangeComeBackInInfo)
{
    const std::vector<double> rigid_springs = {1, 0, 9, 16, 25, 36};
    struct spectrum_case {
        const char *what;
        const std::vector<double> &springs;
        int32_t neig, free;
        double lo, hi; /* hi 0: no window */
        std::vector<double> omega, sturm;
        double rigid;        /* -1: not set */
        std::string warning; /* the start of the one warning's text; "": none */
    };
    const spectrum_case cases[] = {
        {"free", rigid_springs, 2, 1, 0, 0, {0, 3}, {2}, 1, ""},
        {"a window of two", good_springs, 4, 0, 2.5, 4.5, {3, 4}, {1, 3}, -1, ""},
        {"a window of two, neig = 1", good_springs, 1, 0, 2.5, 4.5, {3}, {1, 3}, -1,
         "Im Bereich 2.5 bis 4.5 rad/s liegen 2 Eigenfrequenzen, mehr als neig = 1"},
        {"free and a window from 0", rigid_springs, 4, 1, 0, 3.5, {0, 3}, {0, 2}, 1, ""},
        /* the negative eigenvalue is below the threshold of a zero frequency */
        {"free, K not positive semi-definite", refused_springs, 2, 1, 0, 0, {}, {}, 1,
         "Keine Eigenpaare gefunden: K - sigma*M ist auch bei der negativen Verschiebung"},
    };
    for (const spectrum_case &c : cases) {
        SCOPED_TRACE(c.what);
        const int64_t live = alloc_live_count();
        fill_spring_nodes(c.springs, unit_masses, first_dof_held);
        call_options options = call_defaults;
        options.report = 0;
        options.analysis.method = method_lanczos;
        options.analysis.free_modes = c.free;
        options.analysis.windowed = c.hi > 0 ? 1 : 0;
        options.analysis.range_lo = c.lo;
        options.analysis.range_hi = c.hi;
        plain_results res;
        result_output out = res.sink();
        call_error error = {nullptr, ""};
        call_warnings warnings = {};
        report_capture cap;
        ASSERT_EQ(build_results(4, c.neig, &options, &out, &error, &warnings), 1) << error.text;
        EXPECT_EQ(alloc_live_count(), live);
        const std::vector<double> &omega = res.outputs[output_omega].data;
        ASSERT_EQ(omega.size(), c.omega.size());
        for (size_t j = 0; j < omega.size(); j++)
            EXPECT_NEAR(omega[j], c.omega[j], 1e-6) << j;
        EXPECT_EQ(res.info[info_sturm].matrix.data, c.sturm);
        EXPECT_EQ(res.info[info_rigid].set, c.rigid >= 0);
        if (c.rigid >= 0) {
            EXPECT_EQ(scalar_field(res, info_rigid), c.rigid);
        }
        const plain_matrix &shift = res.info[info_shift].matrix;
        EXPECT_EQ(shift.rows, 1);
        EXPECT_GE(shift.cols, 1);
        if (c.free != 0 && !shift.data.empty()) {
            EXPECT_LT(shift.data[0], 0.0) << "free: K - sigma*M at a negative shift";
        }
        ASSERT_EQ(warnings.count, c.warning.empty() ? 0 : 1);
        if (!c.warning.empty()) {
            EXPECT_EQ(std::string(warnings.text[0]).substr(0, c.warning.size()), c.warning);
        }
    }
}

TEST(BuildResults, StatusTextForEachWayTheAnalysisEnds)
{
    struct status_case {
        const char *status;
        std::function<void()> fill;
        int32_t neig, max_passes;
        int fail_at; /* lambda, modes and residual are allocations 1 to 3, then K, M, ke */
        double n;
    };
    const status_case cases[] = {
        {"converged", [] { fill_spring_nodes(good_springs, unit_masses, first_dof_held); }, 2,
         max_iterations, 0, 5},
        {"pass_limit", fill_cantilever, 3, 1, 0, 6},
        {"no_free_dof", [] { fill_spring_nodes(good_springs, unit_masses, {123, 123}); }, 2,
         max_iterations, 0, 0},
        {"not_positive_definite",
         [] { fill_spring_nodes(refused_springs, unit_masses, first_dof_held); }, 2,
         max_iterations, 0, 5},
        {"no_memory", fill_cantilever, 2, max_iterations, 4, 6},
        {"no_memory", fill_cantilever, 2, max_iterations, 5, 6},
        {"assembly_failed", fill_cantilever, 2, max_iterations, 6, 6},
        {"vectors_lost",
         [] { fill_spring_nodes(good_springs, std::vector<double>(6, 0.0), first_dof_held); }, 2,
         max_iterations, 0, 5},
        {"no_vectors", fill_cantilever, 0, max_iterations, 0, 6},
    };
    for (const status_case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << " " << c.fail_at);
        const int64_t live = alloc_live_count();
        c.fill();
        call_options options = call_defaults;
        options.analysis.max_passes = c.max_passes;
        plain_results res;
        result_output out = res.sink();
        call_error error = {nullptr, ""};
        report_capture cap;
        alloc_fail_at(c.fail_at);
        EXPECT_EQ(build_results(4, c.neig, &options, &out, &error), 1) << error.text;
        alloc_fail_at(0);
        EXPECT_EQ(alloc_live_count(), live);
        EXPECT_EQ(res.info[info_status].text, c.status);
        EXPECT_EQ(scalar_field(res, info_n), c.n);
        const double nconv = res.outputs[0].data.at(0);
        EXPECT_EQ(res.info[info_residual].matrix.cols, nconv);
        const bool refused = std::string(c.status) == "not_positive_definite";
        for (int32_t f : {info_row, info_node, info_dof, info_pivot})
            EXPECT_EQ(res.info[f].set, refused) << info_field_names[f];
        if (refused) {
            EXPECT_EQ(scalar_field(res, info_row), 4.0);
            EXPECT_EQ(scalar_field(res, info_node), 2.0);
            EXPECT_EQ(scalar_field(res, info_dof), 2.0);
            EXPECT_EQ(scalar_field(res, info_pivot), -2.0);
        }
    }
}

namespace {

/* A result_output whose info call number fail_at (counting matrices, texts
 * and sparse fields together from 1) returns NULL or 0. */
int info_calls = 0, info_fail_at = 0;
bool info_call_fails() { return ++info_calls == info_fail_at; }

double *failing_matrix(void *ctx, int32_t f, int64_t rows, int64_t cols)
{
    return info_call_fails() ? nullptr : plain_results::info_matrix(ctx, f, rows, cols);
}
int32_t failing_text(void *ctx, int32_t f, const char *text)
{
    return info_call_fails() ? 0 : plain_results::info_text(ctx, f, text);
}
int32_t failing_sparse(void *ctx, int32_t f, int64_t order, int64_t count, int64_t **jc,
                       int64_t **ir, double **pr)
{
    return info_call_fails() ? 0 : plain_results::info_sparse(ctx, f, order, count, jc, ir, pr);
}

} // namespace

/* The fields of free and range from a filled analysis_info: sturm as the
 * window's two counts (or the check's one), rigid only when free was asked
 * and counted, shift as a row of the shifts used; none of them when there
 * is nothing to tell. A host that cannot create one fails the call. */
TEST(BuildResults, SturmRigidAndShiftFields)
{
    struct fields_case {
        const char *what;
        int32_t free, windowed, sturm, below_lo, below_hi, rigid;
        std::vector<double> shifts;
        std::vector<double> want_sturm, want_rigid; /* 1 × n rows; empty: the field is not set */
    };
    const fields_case cases[] = {
        {"plain: the check's count", 0, 0, 7, -1, -1, -1, {}, {7}, {}},
        {"plain without a count", 0, 0, -1, -1, -1, -1, {}, {}, {}},
        {"a rigid count without free is not shown", 0, 0, 4, -1, -1, 3, {}, {4}, {}},
        {"free", 1, 0, 9, -1, -1, 6, {-2.5e-9}, {9}, {6}},
        {"free, not counted", 1, 0, -1, -1, -1, -1, {}, {}, {}},
        {"a window: its two counts", 0, 1, 11, 2, 9, -1, {4, 30.5, 61}, {2, 9}, {}},
        {"a window counted below wlo only", 0, 1, -1, 0, -1, -1, {0}, {0, -1}, {}},
        {"a window not counted", 0, 1, 5, -1, -1, -1, {}, {}, {}},
        {"free and a window from 0", 1, 1, 8, 0, 8, 0, {-1e-10, 12}, {0, 8}, {0}},
    };
    for (const fields_case &c : cases) {
        SCOPED_TRACE(c.what);
        analysis_options opt = analysis_defaults;
        opt.method = method_lanczos;
        opt.free_modes = c.free;
        opt.windowed = c.windowed;
        analysis_info info = {};
        info.sturm = c.sturm;
        info.window_count[0] = c.below_lo;
        info.window_count[1] = c.below_hi;
        info.rigid = c.rigid;
        info.nshift = static_cast<int32_t>(c.shifts.size());
        for (size_t i = 0; i < c.shifts.size(); i++)
            info.shift[i] = c.shifts[i];
        plain_results res;
        result_output out = res.sink();
        ASSERT_EQ(info_sturm_counts(&out, info_sturm, info, opt), 1);
        ASSERT_EQ(info_rigid_shift(&out, info_rigid, info_shift, info, opt), 1);
        const std::pair<int32_t, const std::vector<double> *> expected[] = {
            {info_sturm, &c.want_sturm}, {info_rigid, &c.want_rigid}, {info_shift, &c.shifts}};
        for (const auto &e : expected) {
            const plain_field &f = res.info[e.first];
            EXPECT_EQ(f.set, !e.second->empty()) << info_field_names[e.first];
            if (!f.set)
                continue;
            EXPECT_EQ(f.matrix.rows, 1) << info_field_names[e.first];
            EXPECT_EQ(f.matrix.data, *e.second) << info_field_names[e.first];
        }

        /* each field that is set fails the call when the host cannot make it */
        const int32_t made = (c.want_sturm.empty() ? 0 : 1) + (c.want_rigid.empty() ? 0 : 1) +
                             (c.shifts.empty() ? 0 : 1);
        for (int32_t k = 1; k <= made; k++) {
            SCOPED_TRACE(k);
            plain_results failing;
            result_output host = failing.sink();
            host.info_matrix = failing_matrix;
            info_calls = 0;
            info_fail_at = k;
            const bool ok = info_sturm_counts(&host, info_sturm, info, opt) != 0 &&
                            info_rigid_shift(&host, info_rigid, info_shift, info, opt) != 0;
            info_fail_at = 0;
            EXPECT_FALSE(ok);
        }
    }
}

/* The host calls of the fourth output, in order: K and M (sparse), the
 * status text, n, hbw, passes, the two times, the residuals, for a
 * refusal row, node, dof and pivot, the half bandwidth as given and the
 * element type. Whichever of them the host cannot
 * provide, the call ends in the memory error with everything released. */
TEST(BuildResults, FailingInfoFieldEndsInTheMemoryErrorAndReleasesEverything)
{
    struct failing_case {
        const char *what;
        const std::vector<double> &springs;
        int first_failing, calls; /* host calls that fail when they fail; all calls */
    };
    /* A 1 × 0 residual has no data: only with a pair found can it fail. */
    const failing_case cases[] = {
        {"converged", good_springs, 1, 15},
        {"refused", refused_springs, 10, 19},
    };
    for (const failing_case &c : cases)
        for (int k = c.first_failing; k <= c.calls + 1; k++) {
            SCOPED_TRACE(testing::Message() << c.what << ", call " << k);
            const int64_t live = alloc_live_count();
            fill_spring_nodes(c.springs, unit_masses, first_dof_held);
            plain_results res;
            result_output out = res.sink();
            out.info_matrix = failing_matrix;
            out.info_text = failing_text;
            out.info_sparse = failing_sparse;
            info_calls = 0;
            info_fail_at = k;
            call_error error = {nullptr, ""};
            report_capture cap;
            const int32_t ok = build_results(4, 2, nullptr, &out, &error);
            info_fail_at = 0;
            EXPECT_EQ(alloc_live_count(), live);
            expect_store_empty();
            if (k > c.calls) {
                EXPECT_EQ(ok, 1); /* every call of the host was covered above */
                EXPECT_EQ(info_calls, c.calls);
                continue;
            }
            EXPECT_EQ(ok, 0);
            ASSERT_NE(error.id, nullptr);
            EXPECT_STREQ(error.id, "torvak_s:noMemory");
            EXPECT_STREQ(error.text, "torvak_s: Nicht genuegend Speicher fuer FEM-Modell.");
        }
}

TEST(BuildResults, InterruptedCallEndsInItsErrorWithoutOutputs)
{
    for (int32_t nlhs : {3, 4}) {
        SCOPED_TRACE(nlhs);
        const int64_t live = alloc_live_count();
        fill_spring_nodes(good_springs, unit_masses, first_dof_held);
        plain_results res;
        result_output out = res.sink();
        call_error error = {nullptr, ""};
        call_warnings warnings = {};
        report_capture cap;
        int32_t ok = 0;
        {
            scripted_poll poll(1);
            ok = build_results(nlhs, 2, nullptr, &out, &error, &warnings);
        }
        EXPECT_EQ(ok, 0);
        ASSERT_NE(error.id, nullptr);
        EXPECT_STREQ(error.id, "torvak_s:interrupted");
        EXPECT_STREQ(error.text, "Berechnung von torvak_s abgebrochen.");
        EXPECT_EQ(warnings.count, 0);
        EXPECT_EQ(alloc_live_count(), live);
        expect_store_empty();
        for (const plain_matrix &m : res.outputs)
            EXPECT_FALSE(m.created);
        /* K and M were kept before the solver ran (the host discards them
         * with the error); nothing after them was set. */
        for (int32_t f = info_status; f < info_K; f++)
            EXPECT_FALSE(res.info[f].set) << info_field_names[f];
    }
}
