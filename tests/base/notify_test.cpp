/* The diagnostic hook: no effect of its own, seen only by test observers. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/base.h"
#include "support/capture.h"

using namespace torvak;

namespace {

TEST(Notify, HasNoEffectWithoutObserver)
{
    char before[msgbuf_size];
    std::memcpy(before, msgbuf, sizeof before);
    notify(400, 401);
    notify("Titel", "Text");
    EXPECT_EQ(std::memcmp(before, msgbuf, sizeof before), 0);
    notify_capture cap;
    notify(10, 3);
    notify("Titel", "Text");
    ASSERT_EQ(cap.list().size(), 1u);
    EXPECT_EQ(cap.list()[0], (notify_event{10, 3, 0}));
    EXPECT_EQ(cap.text_list(), std::vector<std::string>{"Titel|Text"});
}

} // namespace
