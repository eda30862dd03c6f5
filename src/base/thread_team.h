/* A persistent team of worker threads for the solver's kernels. The caller
 * splits a region of work into a fixed number of parts; the team runs them
 * and returns when all are done. Which thread runs a part never matters: each
 * part computes its own outputs whole, so the results do not depend on the
 * team size or on scheduling. */
#ifndef TORVAK_THREAD_TEAM_H
#define TORVAK_THREAD_TEAM_H

#include <cstdint>

namespace torvak {

struct thread_team;

/* The cores this process may run on: its affinity mask where the system
 * has one, else std::thread::hardware_concurrency; at least 1. */
int32_t usable_cores(void);
/* The usable cores that no other runnable task holds now: usable_cores less
 * the other tasks the system counts as running (Linux: procs_running of
 * /proc/stat), at least 1; usable_cores where the system does not say. A
 * snapshot, for the choice of a team size only. */
int32_t idle_cores(void);

/* Starts a team of `threads` workers counting the caller (threads <= 0: the
 * cores the process may use, usable_cores). A worker that
 * cannot be started leaves a smaller team, never a failure; NULL is a valid
 * team of one (serial). */
thread_team *thread_team_start(int32_t threads);
int32_t thread_team_size(const thread_team *team); /* 1 for NULL */
/* Runs work(context, part, parts) for part = 0 … parts−1 across the team and
 * returns when all are done; parts is chosen by the caller (a fixed
 * partition), never by the team size. */
void thread_team_run(thread_team *team,
                     void (*work)(void *context, int32_t part, int32_t parts), void *context,
                     int32_t parts);
/* Joins and releases the team; NULL is ignored. */
void thread_team_stop(thread_team *team);

/* Owns a team for one scope and stops it on every way out, so that no
 * return of a solver leaves a worker running. */
class team_guard {
public:
    explicit team_guard(thread_team *team) : team_(team) {}
    ~team_guard() { thread_team_stop(team_); }
    team_guard(const team_guard &) = delete;
    team_guard &operator=(const team_guard &) = delete;
    thread_team *get() const { return team_; }

private:
    thread_team *team_;
};

} // namespace torvak

#endif
