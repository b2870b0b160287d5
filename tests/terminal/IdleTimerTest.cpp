/*
 * Checks the idle timer as seen through its two queries: check() answers nothing, bell or end for
 * a given time, and nextDeadline() gives the next time worth waking for. A timer built without a
 * timeout never answers anything but nothing. With one, the bell comes once, ten seconds before
 * the end, and restart() begins a new stretch from the time it is given.
 */
#include "IdleTimer.h"

#include <gtest/gtest.h>

namespace zorkat::terminal {
namespace {

using namespace std::chrono_literals;
using Due = IdleTimer::Due;

// A fixed start keeps every expected deadline exact and independent of the real clock.
const IdleTimer::Clock::time_point start{100s};

TEST(IdleTimer, OffNeverEnds) {
    IdleTimer timer;
    EXPECT_EQ(timer.check(start + 100000h), Due::nothing);
    EXPECT_FALSE(timer.nextDeadline());
}

TEST(IdleTimer, BellOnceTenSecondsBeforeThenTheEnd) {
    IdleTimer timer(60s, start);
    // A 60 s timeout puts the bell at 60 - 10 = 50 s.
    EXPECT_EQ(timer.nextDeadline(), start + 50s);
    EXPECT_EQ(timer.check(start + 49999ms), Due::nothing);
    EXPECT_EQ(timer.check(start + 50s), Due::bell);
    EXPECT_EQ(timer.check(start + 51s), Due::nothing) << "one bell for one idle stretch";
    // Once the bell has rung, the next deadline is the end itself.
    EXPECT_EQ(timer.nextDeadline(), start + 60s);
    EXPECT_EQ(timer.check(start + 59999ms), Due::nothing);
    EXPECT_EQ(timer.check(start + 60s), Due::end);
}

TEST(IdleTimer, InputStartsTheStretchAndTheWarningAgain) {
    IdleTimer timer(60s, start);
    EXPECT_EQ(timer.check(start + 55s), Due::bell);
    // Restarting at 58 s moves the bell to 58 + 50 = 108 s and the end to 118 s.
    timer.restart(start + 58s);
    EXPECT_EQ(timer.check(start + 61s), Due::nothing) << "the old deadline no longer counts";
    EXPECT_EQ(timer.nextDeadline(), start + 108s);
    EXPECT_EQ(timer.check(start + 108s), Due::bell);
    EXPECT_EQ(timer.check(start + 118s), Due::end);
}

TEST(IdleTimer, ATimeoutOfTenSecondsOrLessHasNoBell) {
    // At 10 s the bell would fall at the start itself, so there is none; at 11 s it comes after 1
    // s.
    for (auto timeout : {1s, 10s}) {
        IdleTimer timer(timeout, start);
        EXPECT_EQ(timer.nextDeadline(), start + timeout);
        EXPECT_EQ(timer.check(start + timeout - 1ms), Due::nothing);
        EXPECT_EQ(timer.check(start + timeout), Due::end);
    }
    IdleTimer eleven(11s, start);
    EXPECT_EQ(eleven.check(start + 1s), Due::bell);
}

TEST(IdleTimer, TheEndCanComeWithoutTheBellHavingBeenAsked) {
    IdleTimer timer(60s, start);
    EXPECT_EQ(timer.check(start + 70s), Due::end);  // a wait that overslept: no late bell first
}

}  // namespace
}  // namespace zorkat::terminal
