/* Inputs without values: a host may present an empty matrix with no data
 * at all (NULL), and read_arguments must compute nothing from such a
 * pointer. kr of nnode × 0 (a model without DOFs) used to be read at data + j
 * for every node j, an offset on NULL that clang's UndefinedBehaviorSanitizer
 * reports (build-fuzz/gateway_tests; GCC's does not check it). */
#include <gtest/gtest.h>

#include <vector>

#include "base/base.h"
#include "gateway/gateway.h"

using namespace torvak;

namespace {

/* Three plane nodes, one element with one parameter, no DOFs: every model
 * matrix of nodes by DOFs is empty and has no data. */
const std::vector<double> xy = {0, 1, 1, 0, 0, 1}; /* 3 × 2, column-major */
const std::vector<double> km = {1, 3};             /* 1 × 2 */
const std::vector<double> ep = {5};                /* 1 × 1 */

arg_matrix scalar(const double &v) { return {1, 1, &v, arg_ok}; }
arg_matrix no_data(int64_t rows, int64_t cols) { return {rows, cols, nullptr, arg_ok}; }

TEST(EmptyInputs, KrMkAndScWithoutValuesGiveAModelWithoutDofs)
{
    const double one = 1, counts[] = {2, 0, 2, 1, 1, 3};
    const arg_matrix model_xy = {3, 2, xy.data(), arg_ok}, model_km = {1, 2, km.data(), arg_ok},
                     model_ep = {1, 1, ep.data(), arg_ok};
    struct shape {
        const char *name;
        bool counts_form;
        int64_t rows, cols; /* of kr, mk and sc */
    };
    const shape shapes[] = {
        {"matrix form, 3 x 0", false, 3, 0},
        {"counts form, 3 x 0", true, 3, 0},
        {"counts form, row 1 x 0", true, 1, 0},
        {"counts form, column 0 x 1", true, 0, 1},
    };
    for (const shape &s : shapes) {
        SCOPED_TRACE(s.name);
        std::vector<arg_matrix> args = {scalar(one)};
        if (s.counts_form)
            for (const double &c : counts)
                args.push_back(scalar(c));
        args.insert(args.end(), {model_xy, model_km, model_ep, no_data(s.rows, s.cols),
                                 no_data(s.rows, s.cols), no_data(s.rows, s.cols)});
        int64_t live = alloc_live_count();
        int32_t neig = -1;
        call_error error = {nullptr, ""};
        ASSERT_EQ(read_arguments(3, static_cast<int32_t>(args.size()), args.data(), &neig,
                                 &error),
                  1)
            << error.text;
        EXPECT_EQ(neig, 1);
        EXPECT_EQ(model.ndof, 0);
        EXPECT_EQ(model.nnode, 3);
        EXPECT_EQ(std::vector<int32_t>(model.support_codes, model.support_codes + 3),
                  (std::vector<int32_t>{0, 0, 0}));
        EXPECT_EQ(std::vector<int32_t>(model.km, model.km + 2), (std::vector<int32_t>{1, 3}));
        model_free();
        EXPECT_EQ(alloc_live_count(), live);
    }
}

} // namespace
