/* The progress report and the message catalogue. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/base.h"
#include "support/capture.h"

using namespace torvak;

namespace {

// The capture lives for this one call, so the result holds the text of a single step. The numbers
// come from the shared run_stats, which keeps its values between tests; set the fields a step
// prints before calling.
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
    // Seven digits in a field of six: the number is printed whole, right after the equals sign,
    // instead of being cut.
    run_stats.n = 1234567;
    run_stats.hbw = 9;
    std::string text = step_text(12);
    EXPECT_NE(text.find("Zeilen/Spalten-Anzahl    n =1234567\n"), std::string::npos);
}

TEST(Report, PhaseLines)
{
    run_stats.assembly_seconds = 0.04;
    // 12.25 is exact in binary and so a tie at one decimal; the expected 12.2 takes the even
    // digit, where rounding half up would give 12.3.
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
    // Sign and digits fill the six places exactly, so no blank is left after the colon.
    run_stats.iterations = -10001;
    std::string text = step_text(52);
    EXPECT_NE(text.find("Iterationen:   :-10001 Iterationen\n"), std::string::npos);
}

TEST(Report, UnknownStepsPrintNothing)
{
    // 11, 13 and 53 lie next to steps that print; -12 shows that the sign is not dropped.
    for (int32_t step : {0, 11, 13, 53, -12})
        EXPECT_EQ(step_text(step), "") << step;
}

TEST(MessageText, CopiesTheEntryWithItsZero)
{
    char buffer[64];
    // The filler makes a write past the end visible: 57 characters put the zero at index 57, so
    // index 58 must still hold x.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(message_text(buffer, 430), buffer);
    EXPECT_EQ(std::strlen(buffer), 57u);
    EXPECT_EQ(buffer[58], 'x');
    message_text(buffer, 401);
    // The umlaut is the single byte fc; the escape ends there because r is no hex digit.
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

} // namespace
