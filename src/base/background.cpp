/* Uninterruptible work on a thread of its own, the caller's thread polling
 * (background.h).
 *
 * A task is shared by the caller and its thread. When the work finishes
 * while the caller waits, the caller joins the thread and frees the task.
 * When the poll says stop first, the caller marks the task abandoned and
 * hands the thread to a list of left-behind threads; the work's thread then
 * frees data (release) and the task itself, and sets its entry's `ended`
 * flag. Left-behind threads are joined once ended, at the next run or by
 * background_drain. No lock is held by a thread while it takes the other
 * one's: the caller takes the task's lock, then the list's; the work's
 * thread takes them one after the other. */
#include "background.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "base.h"

namespace torvak {

namespace {

struct task {
    background_work work;
    void *data;
    background_work release;
    std::atomic<bool> *ended; /* owned by the caller, or by the list once left */
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    bool abandoned = false;
};

struct left_thread {
    std::thread thread;
    std::atomic<bool> *ended;
};

std::mutex list_lock;
std::condition_variable list_changed;
std::vector<left_thread> left;
int32_t pending = 0;
std::atomic<int32_t> running{0};

void run_task(task *t)
{
    t->work(t->data);
    bool gone = false;
    {
        std::lock_guard<std::mutex> hold(t->lock);
        t->done = true;
        gone = t->abandoned;
        if (!gone)
            t->finished.notify_one();
    }
    if (!gone)
        return; /* the caller frees the task */
    t->release(t->data);
    std::atomic<bool> *ended = t->ended;
    delete t;
    running.fetch_sub(1);
    std::lock_guard<std::mutex> hold(list_lock);
    pending = pending - 1;
    ended->store(true);
    list_changed.notify_all();
}

/* Joins the left-behind threads that have ended (all of them when wait:
 * after waiting for each). */
void reap(bool wait)
{
    std::unique_lock<std::mutex> hold(list_lock);
    if (wait)
        list_changed.wait(hold, [] { return pending == 0; });
    size_t kept = 0;
    for (size_t i = 0; i < left.size(); i++) {
        if (left[i].ended->load()) {
            left[i].thread.join();
            delete left[i].ended;
        } else {
            if (kept != i) /* a thread moved onto itself would end the process */
                left[kept] = std::move(left[i]);
            kept = kept + 1;
        }
    }
    left.resize(kept);
}

} // namespace

int32_t background_run(background_work work, void *data, background_work release)
{
    reap(false);
    task *t = new (std::nothrow) task;
    std::atomic<bool> *ended = new (std::nothrow) std::atomic<bool>(false);
    std::thread thread;
    bool started = false, counted = false;
    if (t != nullptr && ended != nullptr) {
        t->work = work;
        t->data = data;
        t->release = release;
        t->ended = ended;
        try {
            /* Room for the thread in the list before it runs, so that
             * leaving it behind cannot fail. */
            {
                std::lock_guard<std::mutex> hold(list_lock);
                left.reserve(left.size() + 1);
            }
            running.fetch_add(1);
            counted = true;
            thread = std::thread(run_task, t);
            started = true;
        } catch (...) {
            if (counted)
                running.fetch_sub(1);
            started = false;
        }
    }
    if (!started) {
        delete t;
        delete ended;
        work(data);
        return 1;
    }
    std::unique_lock<std::mutex> hold(t->lock);
    for (;;) {
        if (t->finished.wait_for(hold, std::chrono::milliseconds(background_poll_ms),
                                 [t] { return t->done; }))
            break;
        hold.unlock();
        const bool stop = interrupt_requested() != 0;
        hold.lock();
        if (t->done)
            break;
        if (stop) {
            t->abandoned = true;
            std::lock_guard<std::mutex> listed(list_lock);
            pending = pending + 1;
            left.push_back({std::move(thread), ended});
            return 0; /* the task's lock is released on return */
        }
    }
    hold.unlock();
    thread.join();
    delete t;
    delete ended;
    running.fetch_sub(1);
    return 1;
}

void background_drain(void) { reap(true); }

static int64_t floor_units = interrupt_work;

int64_t background_floor(void) { return floor_units; }

void set_background_floor(int64_t units) { floor_units = units >= 1 ? units : interrupt_work; }

int32_t background_pending(void)
{
    std::lock_guard<std::mutex> hold(list_lock);
    return pending;
}

int32_t background_running(void) { return running.load(); }

} // namespace torvak
