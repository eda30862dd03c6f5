/* Test helper: an interrupt poll that says yes from a chosen question on. */
#ifndef TORVAK_TEST_SCRIPTED_POLL_H
#define TORVAK_TEST_SCRIPTED_POLL_H

#include <cstdint>

#include "base/base.h"

using namespace torvak;

/* Installs the poll while it is alive; the latched answer is forgotten on
 * both ends, so that no test sees another's interrupt. */
class scripted_poll {
  public:
    /* yes_from: the 1-based question from which the answer is yes; 0: never. */
    explicit scripted_poll(int32_t yes_from)
    {
        questions() = 0;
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
    static int32_t answer(void)
    {
        questions() = questions() + 1;
        return first_yes() > 0 && questions() >= first_yes() ? 1 : 0;
    }
};

#endif
