/* Zero-filled allocation, its live count and its failure seam. */
#include <gtest/gtest.h>

#include <cstdint>

#include "base/base.h"

using namespace torvak;

namespace {

TEST(Allocation, SeamFailsTheKthRequestOnly)
{
    int64_t live = alloc_live_count();
    // Requests are counted from this call on, so a gets its block, b is refused and c succeeds
    // again without the seam being switched off.
    alloc_fail_at(2);
    void *a = zero_alloc(4, sizeof(double));
    void *b = zero_alloc(4, sizeof(double));
    void *c = zero_alloc(4, sizeof(double));
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_NE(c, nullptr);
    EXPECT_EQ(alloc_live_count(), live + 2);
    zero_free(a);
    zero_free(c);
    // Freeing null must leave the count alone, or it would end at live - 1.
    zero_free(nullptr);
    EXPECT_EQ(alloc_live_count(), live);
}

TEST(Allocation, ZeroEntriesSucceedAndImpossibleSizesFail)
{
    void *empty = zero_alloc(0, sizeof(double));
    EXPECT_NE(empty, nullptr);
    zero_free(empty);
    EXPECT_EQ(zero_alloc(-1, sizeof(double)), nullptr);
    // INT64_MAX / 4 is 2^61 - 1 entries; at 8 bytes each that is 2^64 - 8 bytes, more than a
    // signed 64-bit size can hold.
    EXPECT_EQ(zero_alloc(INT64_MAX / 4, sizeof(double)), nullptr);
    double *p = static_cast<double *>(zero_alloc(3, sizeof(double)));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0] + p[1] + p[2], 0.0);
    zero_free(p);
}

} // namespace
