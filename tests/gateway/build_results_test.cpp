#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "analysis/analysis.h"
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

TEST(BuildResults, OutputsAreTransposedFromTheModeBlock)
{
    int64_t live = alloc_live_count();
    fill_spring_node();
    plain_results res;
    result_output out = res.sink();
    char error[error_text_size] = "";
    report_capture cap;
    ASSERT_EQ(build_results(3, 2, &out, error), 1);
    EXPECT_EQ(alloc_live_count(), live);
    EXPECT_EQ(model.xy, nullptr);

    ASSERT_TRUE(res.outputs[0].created);
    EXPECT_EQ(res.outputs[0].data, std::vector<double>{2.0});
    ASSERT_EQ(res.outputs[1].cols, 2);
    EXPECT_EQ(res.outputs[1].rows, 1);
    EXPECT_NEAR(res.outputs[1].data[0], 1.0, 1e-12);
    EXPECT_NEAR(res.outputs[1].data[1], 2.0, 1e-12);
    ASSERT_EQ(res.outputs[2].rows, 3);
    ASSERT_EQ(res.outputs[2].cols, 2);
    /* column 0 is the first mode e1, column 1 the second e2 (up to sign) */
    const std::vector<double> &s = res.outputs[2].data;
    EXPECT_NEAR(std::fabs(s[0]), 1.0, 1e-12);
    EXPECT_NEAR(s[1], 0.0, 1e-6);
    EXPECT_NEAR(s[2], 0.0, 1e-6);
    EXPECT_NEAR(s[3], 0.0, 1e-6);
    EXPECT_NEAR(std::fabs(s[4]), 1.0, 1e-12);
    EXPECT_NEAR(s[5], 0.0, 1e-6);
}

TEST(BuildResults, TwoOutputsCreateNoThird)
{
    fill_spring_node();
    plain_results res;
    result_output out = res.sink();
    char error[error_text_size] = "";
    report_capture cap;
    ASSERT_EQ(build_results(2, 1, &out, error), 1);
    EXPECT_TRUE(res.outputs[1].created);
    EXPECT_FALSE(res.outputs[2].created);
    EXPECT_NEAR(res.outputs[1].data[0], 1.0, 1e-12);
    /* the report ran to its end: the analysis, expansion included, ran in full */
    EXPECT_NE(cap.str().find("Iterationen\n\n"), std::string::npos);
}

TEST(BuildResults, FailedAnalysisGivesEmptyOutputsWithoutError)
{
    fill_spring_node();
    model.sc[1] = 0.0; /* a DOF without stiffness: K is singular */
    plain_results res;
    result_output out = res.sink();
    char error[error_text_size] = "";
    report_capture cap;
    ASSERT_EQ(build_results(3, 2, &out, error), 1);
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
        char error[error_text_size] = "";
        alloc_fail_at(fail);
        EXPECT_EQ(build_results(3, 2, &out, error), 0);
        alloc_fail_at(0);
        EXPECT_STREQ(error, "torvak_s: Nicht genuegend Speicher fuer FEM-Modell.");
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
    char error[error_text_size] = "";
    model.nnode = INT32_MAX; /* n·neig·8 bytes overflows 64 bits; arrays untouched */
    model.ndof = INT32_MAX;
    EXPECT_EQ(build_results(3, 8, &out, error), 0);
    EXPECT_STREQ(error, "torvak_s: Nicht genuegend Speicher fuer FEM-Modell.");
}

} // namespace
