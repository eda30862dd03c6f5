/* Test helper: the long kernels cut into chunks of a chosen work, and the
 * work from which a step runs on a thread of its own. */
#ifndef TORVAK_TEST_CHUNK_WORK_H
#define TORVAK_TEST_CHUNK_WORK_H

#include <cstdint>

#include "base/background.h"
#include "base/base.h"

using namespace torvak;

/* A work setting of the module (set(units); set(0) restores its default,
 * interrupt_work) held at `units` while alive. */
template <void (*set)(int64_t)> class work_setting_scope {
  public:
    explicit work_setting_scope(int64_t units) { set(units); }
    ~work_setting_scope() { set(0); }
    work_setting_scope(const work_setting_scope &) = delete;
    work_setting_scope &operator=(const work_setting_scope &) = delete;
};

/* Chunks of `units` of work while alive (0: interrupt_work, as in the
 * module). */
using chunk_work_scope = work_setting_scope<set_chunk_work>;

/* The floor from which the uninterruptible steps run on a thread of their
 * own, while alive (units as set_background_floor). */
using background_floor_scope = work_setting_scope<set_background_floor>;

#endif
