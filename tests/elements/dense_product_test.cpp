/* Dense row-major product used by the element routines. */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "elements/elements.h"

using namespace torvak;

TEST(DenseProduct, NonSquareShapes)
{
    /* X 2 × 3 times Y 3 × 4 */
    const double X[6] = {1, 2, 3, -1, 0, 2};
    const double Y[12] = {1, 0, 2, -1, 0, 1, 1, 3, 4, -2, 0, 1};
    const double want[8] = {13, -4, 4, 8, 7, -4, -2, 3};
    double Z[8];
    dense_product(X, Y, Z, 2, 3, 4);
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(Z[i], want[i]) << i;

    /* column times row: 3 × 1 by 1 × 2 */
    double outer[6];
    dense_product(X, Y, outer, 3, 1, 2);
    const double want_outer[6] = {1, 0, 2, 0, 3, 0};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(outer[i], want_outer[i]) << i;
}

TEST(DenseProduct, SumsFromZeroInAscendingInnerOrder)
{
    /* 1e16 + 0.5 rounds to 1e16: only the ascending order keeps the 0.5 */
    const double X[3] = {1e16, -1e16, 0.5};
    const double Y[3] = {1, 1, 1};
    double z = -1;
    dense_product(X, Y, &z, 1, 3, 1);
    EXPECT_EQ(z, 0.5);

    /* the sum starts at +0.0, so a single product of -0.0 gives +0.0 */
    const double m1 = -1.0, zero = 0.0;
    dense_product(&m1, &zero, &z, 1, 1, 1);
    EXPECT_EQ(z, 0.0);
    EXPECT_FALSE(std::signbit(z));

    /* an empty inner dimension gives zeros */
    double Z[4] = {7, 7, 7, 7};
    dense_product(X, Y, Z, 2, 0, 2);
    for (double v : Z)
        EXPECT_EQ(v, 0.0);
}
