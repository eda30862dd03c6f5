/* The interrupt meter of the long loops and the cut of their work into
 * chunks. */
#include <gtest/gtest.h>

#include <cstdint>

#include "base/base.h"
#include "support/chunk_work.h"
#include "support/scripted_poll.h"

using namespace torvak;

namespace {

/* The meter asks once each time interrupt_work units have gathered and then
 * starts from zero; what goes beyond interrupt_work is not carried. */
TEST(InterruptMeter, AsksOncePerInterruptWork)
{
    struct meter_case {
        const char *name;
        int64_t start, units;
        int32_t calls;
        int32_t questions; /* asked over the calls */
        int64_t left;      /* the meter after the calls */
    };
    const int64_t quarter = interrupt_work / 4;
    const meter_case cases[] = {
        {"one unit short", 0, interrupt_work - 1, 1, 0, interrupt_work - 1},
        {"exactly interrupt_work", 0, interrupt_work, 1, 1, 0},
        {"quarters", 0, quarter, 10, 2, 2 * quarter},
        {"a little over a quarter", 0, quarter + 1, 10, 2, 2 * quarter + 2},
        {"twice interrupt_work at once", 0, 2 * interrupt_work, 3, 3, 0},
        {"one unit short to start", interrupt_work - 1, 1, 1, 1, 0},
        {"no work", 0, 0, 5, 0, 0},
    };
    for (const meter_case &c : cases) {
        SCOPED_TRACE(c.name);
        scripted_poll never(0);
        int64_t meter = c.start;
        for (int32_t i = 0; i < c.calls; i++)
            EXPECT_EQ(interrupt_after(&meter, c.units), 0);
        EXPECT_EQ(never.asked(), c.questions);
        EXPECT_EQ(meter, c.left);
    }
}

/* A yes of the poll makes the metering call that asked return 1; the latch
 * keeps it, and the poll is asked no more. */
TEST(InterruptMeter, YesStopsTheLoopThatAsked)
{
    scripted_poll poll(2);
    int64_t meter = 0;
    int32_t stopped_at = -1;
    for (int32_t i = 1; i <= 12 && stopped_at < 0; i++)
        if (interrupt_after(&meter, interrupt_work / 3 + 1))
            stopped_at = i;
    EXPECT_EQ(stopped_at, 6); /* questions after calls 3 and 6 */
    EXPECT_EQ(poll.asked(), 2);
    EXPECT_EQ(interrupt_latched(), 1);
    EXPECT_EQ(interrupt_work_after_yes(), 0);
    EXPECT_EQ(interrupt_after(&meter, interrupt_work), 1);
    EXPECT_EQ(interrupt_after(&meter, 5), 0);
    EXPECT_EQ(poll.asked(), 2);
    EXPECT_EQ(interrupt_work_after_yes(), interrupt_work + 5);
    interrupt_reset();
    EXPECT_EQ(interrupt_work_after_yes(), 0);
}

TEST(InterruptMeter, ItemsInWork)
{
    struct items_case {
        int64_t item_work, units, items;
    };
    const items_case cases[] = {
        {10, 100, 10}, {10, 109, 10}, {10, 9, 1},   {10, 0, 1},
        {1, 7, 7},     {0, 100, 100}, {-3, 50, 50}, {interrupt_work, interrupt_work, 1},
    };
    for (const items_case &c : cases)
        EXPECT_EQ(items_in_work(c.item_work, c.units), c.items)
            << c.item_work << " units an item in " << c.units;
}

TEST(InterruptMeter, ChunkWorkSeamRestoresInterruptWork)
{
    EXPECT_EQ(chunk_work(), interrupt_work);
    {
        chunk_work_scope small(500);
        EXPECT_EQ(chunk_work(), 500);
        set_chunk_work(-4);
        EXPECT_EQ(chunk_work(), interrupt_work);
        set_chunk_work(1);
        EXPECT_EQ(chunk_work(), 1);
    }
    EXPECT_EQ(chunk_work(), interrupt_work);
}

} // namespace
