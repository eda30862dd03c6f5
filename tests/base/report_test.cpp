#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/base.h"
#include "support/capture.h"

namespace {

std::string step_text(int32_t step)
{
    report_capture cap;
    report_step(step);
    return cap.str();
}

TEST(Report, Step12PrintsOrderAndBandwidth)
{
    run_stats.n = 30;
    run_stats.hbw = 9;
    EXPECT_EQ(step_text(12), "Matrizen des Allgemeinen symmetrischen Eigenwertptoblems:\n"
                             "Zeilen/Spalten-Anzahl    n =    30\n"
                             "Halbe Bandweite:       hbw =     9\n\n");
}

TEST(Report, ValueWiderThanItsFieldWidensTheLine)
{
    run_stats.n = 1234567;
    run_stats.hbw = 9;
    std::string text = step_text(12);
    EXPECT_NE(text.find("Zeilen/Spalten-Anzahl    n =1234567\n"), std::string::npos);
}

TEST(Report, PhaseLines)
{
    run_stats.assembly_seconds = 0.04;
    run_stats.solve_seconds = 12.25;
    run_stats.iterations = 21;
    EXPECT_EQ(step_text(22), "Aufbau der Matrizen K und M ...\n");
    EXPECT_EQ(step_text(32), "Aufbau der Matrizen K und M:     0.0 Sekunden\n\n");
    EXPECT_EQ(step_text(42), "Loesen des Matrizeneigenwertproblems    ...\n");
    EXPECT_EQ(step_text(52), "Loesen des Matrizeneigenwertproblems   :    12.2 Sekunden\n"
                             "Anzahl der Gram-Schmidt-Iterationen:   :    21 Iterationen\n\n");
}

TEST(Report, NegativeIterationCountKeepsItsSign)
{
    run_stats.solve_seconds = 0.0;
    run_stats.iterations = -10001;
    std::string text = step_text(52);
    EXPECT_NE(text.find("Iterationen:   :-10001 Iterationen\n"), std::string::npos);
}

TEST(Report, UnknownStepsPrintNothing)
{
    for (int32_t step : {0, 11, 13, 53, -12})
        EXPECT_EQ(step_text(step), "") << step;
}

TEST(MessageText, CopiesTheEntryWithItsZero)
{
    char buffer[64];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(message_text(buffer, 430), buffer);
    EXPECT_EQ(std::strlen(buffer), 57u);
    EXPECT_EQ(buffer[58], 'x');
    message_text(buffer, 401);
    EXPECT_STREQ(buffer, "Kein Speicherplatz f\xfcr Systemsteifigkeitsbeziehung");
    message_text(buffer, 421);
    EXPECT_EQ(std::strlen(buffer), 28u);
    message_text(buffer, 422);
    EXPECT_EQ(std::strlen(buffer), 28u);
}

TEST(MessageText, UnknownNumberLeavesTheBuffer)
{
    char buffer[64] = "unchanged";
    EXPECT_EQ(message_text(buffer, 999), buffer);
    EXPECT_STREQ(buffer, "unchanged");
}

TEST(Allocation, SeamFailsTheKthRequestOnly)
{
    int64_t live = alloc_live_count();
    alloc_fail_at(2);
    void *a = zero_alloc(4, sizeof(double));
    void *b = zero_alloc(4, sizeof(double));
    void *c = zero_alloc(4, sizeof(double));
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_NE(c, nullptr);
    EXPECT_EQ(alloc_live_count(), live + 2);
    zero_free(a);
    zero_free(c);
    zero_free(nullptr);
    EXPECT_EQ(alloc_live_count(), live);
}

TEST(Allocation, ZeroEntriesSucceedAndImpossibleSizesFail)
{
    void *empty = zero_alloc(0, sizeof(double));
    EXPECT_NE(empty, nullptr);
    zero_free(empty);
    EXPECT_EQ(zero_alloc(-1, sizeof(double)), nullptr);
    EXPECT_EQ(zero_alloc(INT64_MAX / 4, sizeof(double)), nullptr);
    double *p = static_cast<double *>(zero_alloc(3, sizeof(double)));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0] + p[1] + p[2], 0.0);
    zero_free(p);
}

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
