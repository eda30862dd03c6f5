#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "base/thread_team.h"

using namespace torvak;

namespace {

struct tally {
    std::vector<std::atomic<int32_t>> runs;
    std::atomic<int32_t> wrong_parts{0};
    int32_t parts = 0;
    explicit tally(int32_t n) : runs(n) {}
};

void count_part(void *context, int32_t part, int32_t parts)
{
    tally &t = *static_cast<tally *>(context);
    if (parts != t.parts)
        t.wrong_parts.fetch_add(1);
    t.runs[part].fetch_add(1);
}

/* Every part of every region runs exactly once and within its own region,
 * for teams of one, several and more threads than parts, and for NULL. */
TEST(ThreadTeam, EveryPartRunsOnceInItsRegion)
{
    for (int32_t size : {1, 2, 3, 8, 0}) {
        thread_team *team = size == 0 ? nullptr : thread_team_start(size);
        EXPECT_EQ(thread_team_size(team), size == 0 ? 1 : size);
        for (int32_t region = 0; region < 300; region++) {
            const int32_t parts = region % 17; /* 0 … 16, fewer and more than the team */
            tally t(parts);
            t.parts = parts;
            thread_team_run(team, count_part, &t, parts);
            for (int32_t p = 0; p < parts; p++)
                ASSERT_EQ(t.runs[p].load(), 1) << "size " << size << " region " << region;
            ASSERT_EQ(t.wrong_parts.load(), 0);
        }
        thread_team_stop(team);
    }
    thread_team_stop(nullptr);
}

TEST(ThreadTeam, AutomaticSizeIsAtLeastOne)
{
    thread_team *team = thread_team_start(0);
    EXPECT_GE(thread_team_size(team), 1);
    tally t(5);
    t.parts = 5;
    thread_team_run(team, count_part, &t, 5);
    for (int32_t p = 0; p < 5; p++)
        EXPECT_EQ(t.runs[p].load(), 1);
    thread_team_stop(team);
}

} // namespace
