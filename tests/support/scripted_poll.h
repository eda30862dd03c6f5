/* Test helper: an interrupt poll that says yes from a chosen question on. */
#ifndef TORVAK_TEST_SCRIPTED_POLL_H
#define TORVAK_TEST_SCRIPTED_POLL_H

#include <cstdint>
#include <thread>

#include "base/base.h"

using namespace torvak;

/* Installs the poll while it is alive; the latched answer is forgotten on
 * both ends, so that no test sees another's interrupt. It also counts the
 * questions asked on another thread than the one that installed it, which
 * the host's poll must never see. */
class scripted_poll {
  public:
    /* yes_from: the 1-based question from which the answer is yes; 0: never. */
    explicit scripted_poll(int32_t yes_from)
    {
        questions() = 0;
        off_thread() = 0;
        owner() = std::this_thread::get_id();
        first_yes() = yes_from;
        interrupt_reset();
        set_interrupt_poll(answer);
    }
    ~scripted_poll()
    {
        set_interrupt_poll(nullptr);
        interrupt_reset();
    }
    scripted_poll(const scripted_poll &) = delete;
    scripted_poll &operator=(const scripted_poll &) = delete;
    /* How often the poll was asked. */
    int32_t asked() const { return questions(); }
    /* How often it was asked on another thread than the installing one. */
    int32_t asked_off_thread() const { return off_thread(); }

  private:
    static int32_t &questions()
    {
        static int32_t q = 0;
        return q;
    }
    static int32_t &first_yes()
    {
        static int32_t k = 0;
        return k;
    }
    static int32_t &off_thread()
    {
        static int32_t q = 0;
        return q;
    }
    static std::thread::id &owner()
    {
        static std::thread::id id;
        return id;
    }
    static int32_t answer(void)
    {
        if (std::this_thread::get_id() != owner())
            off_thread() = off_thread() + 1;
        questions() = questions() + 1;
        return first_yes() > 0 && questions() >= first_yes() ? 1 : 0;
    }
};

#endif
