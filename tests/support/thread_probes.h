/* Probes of a solver call for the tests of both solvers: the threads of
 * the process, and the kernels that begin after the interrupt poll has said
 * yes. */
#ifndef TORVAK_TEST_THREAD_PROBES_H
#define TORVAK_TEST_THREAD_PROBES_H

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <thread>

#include "base/base.h"

/* Threads of this process now (Linux; elsewhere 0, which makes the checks
 * trivially equal). */
inline int32_t thread_count()
{
    int32_t count = 0;
#if defined(__linux__)
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        count++;
    }
#endif
    return count;
}

/* The thread count once the workers that were joined have left the task
 * list, which the kernel may take a moment over; gives up after 2 s. */
inline int32_t thread_count_settled(int32_t expected)
{
    for (int i = 0; i < 200 && thread_count() != expected; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return thread_count();
}

/* Kernels that begin (a factorisation or a substitution: notify_start)
 * once the poll has said yes, counted while alive. */
class starts_after_yes {
public:
    starts_after_yes() { count() = 0, torvak::set_notify_observers(on_event, nullptr); }
    ~starts_after_yes() { torvak::set_notify_observers(nullptr, nullptr); }
    int32_t seen() const { return count(); }

private:
    static int32_t &count()
    {
        static int32_t c = 0;
        return c;
    }
    static void on_event(int32_t code, int32_t, int32_t)
    {
        if (code == torvak::notify_start && torvak::interrupt_latched())
            count() = count() + 1;
    }
};

#endif
