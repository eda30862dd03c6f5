#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "analysis/analysis.h"
#include "base/base.h"
#include "gateway/gateway.h"
#include "support/capture.h"
#include "support/plain_results.h"

namespace {

/* One node with three DOFs, no elements: K = diag of the springs 1, 4, 9 and
 * M = diag of the masses 1, 1, 1, so λ = 1, 4, 9 with unit-vector modes. */
void fill_spring_node()
{
    model.ncoor = 2;
    model.ndof = 3;
    model.nenode = 2;
    model.nepar = 3;
    model.nelem = 0;
    model.nnode = 1;
    ASSERT_EQ(model_alloc(), 1);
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
    d.nconv = eigen_analysis(neig, 2, 3, 2, 3, 0, 1, xy.data(), km.data(), eltype.data(),
                             ep.data(), codes.data(), mk.data(), sc.data(), d.lambda.data(),
                             d.modes.data());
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
