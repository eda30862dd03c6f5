/*
 * Tests model_alloc and model_free on the global model, whose six counts set_counts writes first.
 * A successful model_alloc must leave seven zero-filled arrays, even when a count is zero; a
 * failed one returns 0 and keeps whatever it had obtained until model_free. The fixture takes the
 * number of live allocations before each test and compares it after the final model_free, so a
 * block left behind fails the test that caused it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/base.h"
#include "gateway/gateway.h"
#include "support/model_store_helpers.h"

using namespace torvak;

namespace {

/* The seven arrays in allocation order. */
std::vector<const void *> arrays()
{
    // StopsAtTheFirstArrayThatCannotBeObtained indexes this list by allocation number, so its
    // order must follow model_alloc.
    return {model.xy, model.km, model.eltype, model.ep, model.mk, model.support_codes,
            model.sc};
}

class ModelStore : public ::testing::Test {
  protected:
    void SetUp() override { live_at_start = alloc_live_count(); }
    void TearDown() override
    {
        // Disarmed first, so that a test stopped by a fatal assertion does not pass its failure on
        // to the next one.
        alloc_fail_at(0);
        model_free();
        EXPECT_EQ(alloc_live_count(), live_at_start);
    }
    void expect_empty()
    {
        // A pointer set to NULL without releasing its block would pass this loop; the live count
        // below catches it.
        for (const void *p : arrays())
            EXPECT_EQ(p, nullptr);
        EXPECT_EQ(alloc_live_count(), live_at_start);
    }
    int64_t live_at_start = 0;
};

template <typename T> bool all_zero(const T *p, int64_t count)
{
    for (int64_t i = 0; i < count; i++)
        if (p[i] != 0)
            return false;
    return true;
}

TEST_F(ModelStore, ArraysAreZeroFilledWithRoomForTheirEntries)
{
    // Six different counts, so that a size computed from the wrong one gives a different number.
    set_counts(2, 3, 4, 5, 6, 7);
    ASSERT_EQ(model_alloc(), 1);
    EXPECT_EQ(alloc_live_count(), live_at_start + 7);
    EXPECT_TRUE(all_zero(model.xy, 7 * 2));
    EXPECT_TRUE(all_zero(model.km, 6 * 4));
    EXPECT_TRUE(all_zero(model.eltype, 6 * eltype_record));
    EXPECT_TRUE(all_zero(model.ep, 6 * 5));
    EXPECT_TRUE(all_zero(model.mk, 7 * 3));
    EXPECT_TRUE(all_zero(model.support_codes, 7));
    EXPECT_TRUE(all_zero(model.sc, 7 * 3));
    /* Writing the last entry of each array stays inside it (sanitizer build). */
    model.xy[13] = model.ep[29] = model.mk[20] = model.sc[20] = 1.0;
    model.km[23] = model.eltype[29] = model.support_codes[6] = 1;

    model_free();
    expect_empty();
    EXPECT_EQ(model.nnode, 7); /* counts keep their values */
    model_free();              /* twice is harmless */
    expect_empty();
}

TEST_F(ModelStore, ZeroEntriesAreASuccessfulAllocation)
{
    set_counts(2, 3, 6, 0, 4, 6); /* nepar = 0: six-node triangles */
    ASSERT_EQ(model_alloc(), 1);
    // nepar = 0 gives ep no entries, yet its pointer must not be NULL: NULL is kept for an array
    // that was not obtained.
    for (const void *p : arrays())
        EXPECT_NE(p, nullptr);
    model_free();

    set_counts(0, 0, 0, 0, 0, 0);
    ASSERT_EQ(model_alloc(), 1);
    EXPECT_EQ(alloc_live_count(), live_at_start + 7);
}

TEST_F(ModelStore, StopsAtTheFirstArrayThatCannotBeObtained)
{
    for (int k = 1; k <= 7; k++) {
        SCOPED_TRACE(k);
        set_counts(2, 2, 2, 2, 2, 3);
        alloc_fail_at(k);
        EXPECT_EQ(model_alloc(), 0);
        alloc_fail_at(0);
        std::vector<const void *> a = arrays();
        for (int i = 0; i < 7; i++) {
            if (i < k - 1)
                EXPECT_NE(a[i], nullptr) << "array " << i + 1;
            else
                EXPECT_EQ(a[i], nullptr) << "array " << i + 1;
        }
        // With k = 3, xy and km exist and the other five are NULL, so two blocks are live until
        // model_free.
        EXPECT_EQ(alloc_live_count(), live_at_start + k - 1);
        model_free();
        expect_empty();
    }
}

TEST_F(ModelStore, RefusesCountsItCannotHoldWithoutAllocating)
{
    struct bad_counts {
        int32_t ncoor, ndof, nenode, nepar, nelem, nnode;
    };
    // The last case keeps the system order at 1 × 2147483647, which fits 32 bits, so only the size
    // of xy can refuse it.
    const bad_counts cases[] = {
        {-1, 2, 2, 2, 2, 3},         {2, -1, 2, 2, 2, 3},    {2, 2, -1, 2, 2, 3},
        {2, 2, 2, -1, 2, 3},         {2, 2, 2, 2, -1, 3},    {2, 2, 2, 2, 2, -1},
        {2, -2, 2, 2, 2, -3},        /* negative counts whose product is positive */
        {0, 2, 0, 0, 0, 1073741824}, /* system order 2^31 */
        {2147483647, 1, 0, 0, 0, 2147483647}, /* xy of 2^62 doubles */
    };
    for (const bad_counts &c : cases) {
        SCOPED_TRACE(testing::Message() << c.ncoor << " " << c.ndof << " " << c.nnode);
        set_counts(c.ncoor, c.ndof, c.nenode, c.nepar, c.nelem, c.nnode);
        EXPECT_EQ(model_alloc(), 0);
        expect_empty();
    }
}

} // namespace
