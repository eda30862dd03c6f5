/* Test helper: the long kernels cut into chunks of a chosen work, and the
 * work from which a step runs on a thread of its own. */
#ifndef TORVAK_TEST_CHUNK_WORK_H
#define TORVAK_TEST_CHUNK_WORK_H

#include <cstdint>

#include "base/background.h"
#include "base/base.h"

using namespace torvak;

/* Chunks of `units` of work while alive (0: interrupt_work, as in the
 * module); interrupt_work again at the end. */
class chunk_work_scope {
  public:
    explicit chunk_work_scope(int64_t units) { set_chunk_work(units); }
    ~chunk_work_scope() { set_chunk_work(0); }
    chunk_work_scope(const chunk_work_scope &) = delete;
    chunk_work_scope &operator=(const chunk_work_scope &) = delete;
};

/* The floor from which the uninterruptible steps run on a thread of their
 * own, while alive (units as set_background_floor); interrupt_work again
 * at the end. */
class background_floor_scope {
  public:
    explicit background_floor_scope(int64_t units) { set_background_floor(units); }
    ~background_floor_scope() { set_background_floor(0); }
    background_floor_scope(const background_floor_scope &) = delete;
    background_floor_scope &operator=(const background_floor_scope &) = delete;
};

#endif
