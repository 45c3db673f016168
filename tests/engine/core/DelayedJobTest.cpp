// Work done once after a delay, off the frame (the desktop's thread): it runs once its delay has
// passed, a cancel wakes a job still waiting and it never runs, and a job that throws anyway ends
// on its thread instead of ending the program.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "engine/core/DelayedJob.h"

namespace {

using Clock = std::chrono::steady_clock;

/// Waits for `done` to hold; false if it does not within a few seconds (a job that never ran).
template <typename Done>
bool eventually(Done done) {
    const auto giveUp = Clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (Clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(DelayedJob, RunsOnceAfterItsDelayAndAgainWhenStartedAgain) {
    std::atomic<int> runs{0};
    engine::DelayedJob job;
    job.start(0.0, [&] { ++runs; });
    ASSERT_TRUE(eventually([&] { return runs == 1; }));
    job.start(0.01, [&] { ++runs; });
    ASSERT_TRUE(eventually([&] { return runs == 2; }));
    job.cancel();
    EXPECT_EQ(runs, 2) << "a job that has run is not run again by a cancel";
}

TEST(DelayedJob, ACancelWakesAWaitingJobWhichThenNeverRuns) {
    std::atomic<bool> ran{false};
    const auto began = Clock::now();
    {
        engine::DelayedJob job;
        job.start(3600.0, [&] { ran = true; });
        job.start(3600.0, [&] { ran = true; });  // the first is cancelled here
    }                                            // and the second as the job goes
    EXPECT_LT(Clock::now() - began, std::chrono::seconds(60)) << "the hour's delay was waited";
    EXPECT_FALSE(ran);
}

TEST(DelayedJob, AJobThatThrowsEndsOnItsThreadAndTheNextOneRuns) {
    std::atomic<bool> threw{false};
    std::atomic<bool> ran{false};
    engine::DelayedJob job;
    job.start(0.0, [&] {
        threw = true;
        throw std::bad_alloc();
    });
    ASSERT_TRUE(eventually([&] { return threw.load(); }));
    job.start(0.0, [&] { ran = true; });
    EXPECT_TRUE(eventually([&] { return ran.load(); }));
}

}  // namespace
