/* Test helpers: the counts of the model store, and the check that it holds
 * no array. */
#ifndef TORVAK_TEST_MODEL_STORE_HELPERS_H
#define TORVAK_TEST_MODEL_STORE_HELPERS_H

#include <gtest/gtest.h>

#include <cstdint>

#include "gateway/gateway.h"

using namespace torvak;

inline void set_counts(int32_t ncoor, int32_t ndof, int32_t nenode, int32_t nepar, int32_t nelem,
                       int32_t nnode)
{
    model.ncoor = ncoor;
    model.ndof = ndof;
    model.nenode = nenode;
    model.nepar = nepar;
    model.nelem = nelem;
    model.nnode = nnode;
}

inline void expect_store_empty()
{
    EXPECT_EQ(model.xy, nullptr);
    EXPECT_EQ(model.km, nullptr);
    EXPECT_EQ(model.eltype, nullptr);
    EXPECT_EQ(model.ep, nullptr);
    EXPECT_EQ(model.mk, nullptr);
    EXPECT_EQ(model.support_codes, nullptr);
    EXPECT_EQ(model.sc, nullptr);
}

#endif
