/* Test helper: the long kernels cut into chunks of a chosen work. */
#ifndef TORVAK_TEST_CHUNK_WORK_H
#define TORVAK_TEST_CHUNK_WORK_H

#include <cstdint>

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

#endif
