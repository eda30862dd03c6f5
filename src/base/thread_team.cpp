/* Persistent worker team with a cheap region barrier.
 *
 * A region is published through one 64-bit ticket: the region's generation in
 * the high half, the next unclaimed part in the low half. Threads (the caller
 * included) claim parts by compare-and-swap on the ticket, so a part runs
 * exactly once and only within its own region. When all parts are done the
 * caller closes the ticket before it writes the next region's work, so that a
 * late worker can never claim a part of a region it did not see published.
 * Idle workers spin briefly on the ticket, then sleep on a condition
 * variable. Memory of the team comes from new inside try/catch: a failure
 * means fewer workers, never an exception to the caller. */
#include "thread_team.h"

#include <atomic>
#include <cstdio>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace torvak {

typedef void (*team_work)(void *context, int32_t part, int32_t parts);

struct thread_team {
    std::vector<std::thread> workers;
    std::atomic<uint64_t> ticket{0}; /* generation << 32 | next part */
    std::atomic<team_work> work{nullptr};
    std::atomic<void *> context{nullptr};
    std::atomic<int32_t> parts{0};
    std::atomic<int32_t> completed{0}; /* parts finished in this region */
    std::atomic<int32_t> sleepers{0};  /* workers waiting on `wake` */
    std::atomic<bool> stopping{false};
    std::mutex lock;
    std::condition_variable wake;
};

static const uint64_t closed = 0xffffffffu; /* low half: no part left to claim */
static const int spin_rounds = 20000;       /* ticket reads before a worker sleeps */

static uint32_t generation(uint64_t ticket) { return static_cast<uint32_t>(ticket >> 32); }

/* Runs the parts of region g that are still unclaimed. */
static void claim_parts(thread_team *team, uint32_t g)
{
    team_work work = team->work.load();
    void *context = team->context.load();
    const int32_t parts = team->parts.load();
    uint64_t t = team->ticket.load();
    for (;;) {
        if (generation(t) != g || (t & closed) >= static_cast<uint64_t>(parts))
            return;
        if (!team->ticket.compare_exchange_weak(t, t + 1))
            continue;
        work(context, static_cast<int32_t>(t & closed), parts);
        team->completed.fetch_add(1);
        t = team->ticket.load();
    }
}

static void worker_loop(thread_team *team)
{
    uint32_t seen = 0;
    for (;;) {
        int spins = 0;
        uint64_t t = team->ticket.load();
        while (generation(t) == seen && !team->stopping.load()) {
            if (++spins < spin_rounds) {
                t = team->ticket.load();
                continue;
            }
            std::unique_lock<std::mutex> hold(team->lock);
            team->sleepers.fetch_add(1);
            while (generation(team->ticket.load()) == seen && !team->stopping.load())
                team->wake.wait(hold);
            team->sleepers.fetch_sub(1);
            t = team->ticket.load();
            spins = 0;
        }
        if (team->stopping.load())
            return;
        seen = generation(t);
        claim_parts(team, seen);
    }
}

int32_t usable_cores(void)
{
#if defined(__linux__)
    /* The affinity mask, not the machine: a process pinned to two of many
     * cores (taskset, a container's cpuset) gets two. */
    cpu_set_t mask;
    if (sched_getaffinity(0, sizeof mask, &mask) == 0) {
        int count = CPU_COUNT(&mask);
        if (count > 0)
            return count;
    }
#endif
    unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? static_cast<int32_t>(cores) : 1;
}

int32_t idle_cores(void)
{
    const int32_t usable = usable_cores();
#if defined(__linux__)
    std::FILE *f = std::fopen("/proc/stat", "r");
    if (f == nullptr)
        return usable;
    char line[256];
    long running = -1;
    while (std::fgets(line, sizeof line, f) != nullptr)
        if (std::sscanf(line, "procs_running %ld", &running) == 1)
            break;
    std::fclose(f);
    /* The count includes this thread. */
    if (running >= 1) {
        const long idle = usable - (running - 1);
        return idle > 1 ? static_cast<int32_t>(idle < usable ? idle : usable) : 1;
    }
#endif
    return usable;
}

thread_team *thread_team_start(int32_t threads)
{
    if (threads <= 0)
        threads = usable_cores();
    thread_team *team = new (std::nothrow) thread_team;
    if (team == nullptr)
        return nullptr;
    team->ticket.store(closed);
    try {
        team->workers.reserve(static_cast<size_t>(threads - 1));
        for (int32_t w = 1; w < threads; w++)
            team->workers.emplace_back(worker_loop, team);
    } catch (...) {
        /* Fewer workers than asked: the team runs with those it has. */
    }
    return team;
}

int32_t thread_team_size(const thread_team *team)
{
    return team == nullptr ? 1 : static_cast<int32_t>(team->workers.size()) + 1;
}

void thread_team_run(thread_team *team,
                     void (*work)(void *context, int32_t part, int32_t parts), void *context,
                     int32_t parts)
{
    if (team == nullptr || team->workers.empty() || parts <= 1) {
        for (int32_t p = 0; p < parts; p++)
            work(context, p, parts);
        return;
    }
    const uint32_t g = generation(team->ticket.load()) + 1;
    team->work.store(work);
    team->context.store(context);
    team->parts.store(parts);
    team->completed.store(0);
    team->ticket.store(static_cast<uint64_t>(g) << 32);
    if (team->sleepers.load() > 0) {
        std::lock_guard<std::mutex> hold(team->lock);
        team->wake.notify_all();
    }
    claim_parts(team, g);
    int spins = 0;
    while (team->completed.load() < parts) {
        if (++spins >= spin_rounds)
            std::this_thread::yield();
    }
    team->ticket.store(static_cast<uint64_t>(g) << 32 | closed);
}

void thread_team_stop(thread_team *team)
{
    if (team == nullptr)
        return;
    {
        std::lock_guard<std::mutex> hold(team->lock);
        team->stopping.store(true);
        team->wake.notify_all();
    }
    for (std::thread &worker : team->workers)
        worker.join();
    delete team;
}

} // namespace torvak
