/* Uninterruptible work on a thread of its own: the result when it finishes,
 * the caller's prompt return on a stop, and the work left behind freeing
 * its own memory and being waited for by the drain. */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <new>
#include <thread>

#include "base/background.h"
#include "base/base.h"
#include "support/scripted_poll.h"

using namespace torvak;

namespace {

/* The work's data, in one block from zero_alloc: a gate it waits at, the
 * thread it ran on and its result. */
struct gated {
    std::atomic<bool> open;
    std::thread::id ran_on;
    int64_t sum;
};

std::atomic<int32_t> releases{0};

void sum_after_gate(void *data)
{
    gated *g = static_cast<gated *>(data);
    while (!g->open.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    g->ran_on = std::this_thread::get_id();
    int64_t s = 0;
    for (int64_t i = 1; i <= 1000; i++)
        s = s + i;
    g->sum = s;
}

void release_gated(void *data)
{
    releases.fetch_add(1);
    static_cast<gated *>(data)->~gated();
    zero_free(data);
}

gated *new_gated(bool open)
{
    void *block = zero_alloc(1, sizeof(gated));
    gated *g = new (block) gated;
    g->open.store(open);
    g->sum = 0;
    return g;
}

TEST(Background, FinishedWorkIsTheCallersAgain)
{
    scripted_poll never(0);
    const int64_t live = alloc_live_count();
    releases.store(0);
    gated *g = new_gated(true);
    ASSERT_EQ(background_run(sum_after_gate, g, release_gated), 1);
    EXPECT_EQ(g->sum, 500500);
    EXPECT_NE(g->ran_on, std::this_thread::get_id());
    EXPECT_EQ(releases.load(), 0);
    EXPECT_EQ(background_pending(), 0);
    EXPECT_EQ(never.asked_off_thread(), 0);
    release_gated(g);
    EXPECT_EQ(alloc_live_count(), live);
}

/* Work that waits while the poll says stop: the caller returns without
 * it; the work finishes once let go, frees its data on its own thread, and
 * the drain waits for that. The poll is asked on the caller's thread only,
 * while the work runs. */
TEST(Background, StopLeavesTheWorkToFreeItself)
{
    for (int32_t yes : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "yes at question " << yes);
        scripted_poll poll(yes);
        const int64_t live = alloc_live_count();
        releases.store(0);
        gated *g = new_gated(false);
        ASSERT_EQ(background_run(sum_after_gate, g, release_gated), 0);
        EXPECT_EQ(poll.asked(), yes);
        EXPECT_EQ(poll.asked_off_thread(), 0);
        EXPECT_EQ(background_pending(), 1);
        EXPECT_EQ(releases.load(), 0);
        g->open.store(true); /* the caller's last touch, for the test only */
        background_drain();
        EXPECT_EQ(background_pending(), 0);
        EXPECT_EQ(releases.load(), 1);
        EXPECT_EQ(alloc_live_count(), live);
    }
    background_drain(); /* nothing left: at once */
    EXPECT_EQ(background_pending(), 0);
}

/* Several left behind at once, each ending in its own time. */
TEST(Background, DrainWaitsForEveryWorkLeftBehind)
{
    const int64_t live = alloc_live_count();
    releases.store(0);
    gated *g[3];
    for (gated *&one : g) {
        scripted_poll stop(1);
        one = new_gated(false);
        ASSERT_EQ(background_run(sum_after_gate, one, release_gated), 0);
    }
    EXPECT_EQ(background_pending(), 3);
    g[1]->open.store(true);
    while (background_pending() > 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(releases.load(), 1);
    g[0]->open.store(true);
    g[2]->open.store(true);
    background_drain();
    EXPECT_EQ(releases.load(), 3);
    EXPECT_EQ(alloc_live_count(), live);
}

} // namespace
