/*
 * Tests MultimediaTimer::SetEvent and KillEvent from outside. Ticks counts each callback's entry
 * and exit under one mutex. A closed gate holds a tick inside, and a flag makes a tick kill its
 * own timer. The checks are that ticks repeat until killed, that KillEvent blocks while a tick
 * runs, and that a kill from inside returns at once. Killing an id a second time gives
 * TimerErrorNoCanDo.
 */
#include "platform/core/MultimediaTimer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

// Shared between the timer thread and the test threads; lock guards every field.
struct Ticks {
    std::mutex lock;
    std::condition_variable changed;
    int nEntered = 0;
    int nLeft = 0;
    unsigned nLastId = 0;
    bool bGateOpen = true; // while closed, a tick waits inside
    bool bKillFromTick = false;
    int nKillResult = -1;

    // Counts and signals the entry before waiting at the gate, so a test can see a tick held
    // inside. The lock is released around KillEvent so the kill never runs while this mutex is
    // held.
    static void Callback(unsigned id, void* user) {
        auto* self = static_cast<Ticks*>(user);
        std::unique_lock guard(self->lock);
        ++self->nEntered;
        self->nLastId = id;
        self->changed.notify_all();
        self->changed.wait(guard, [self] { return self->bGateOpen; });
        if (self->bKillFromTick) {
            guard.unlock();
            const int result = MultimediaTimer::KillEvent(id);
            guard.lock();
            self->nKillResult = result;
        }
        ++self->nLeft;
        self->changed.notify_all();
    }
    // Gives up after 10 seconds, so a stuck timer fails the test instead of hanging it.
    template <class Condition> bool WaitFor(Condition condition) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(10), condition);
    }
};

TEST(MultimediaTimer, TicksRepeatedlyUntilKilled) {
    Ticks ticks;
    const unsigned id = MultimediaTimer::SetEvent(10, &Ticks::Callback, &ticks);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(ticks.WaitFor([&] { return ticks.nLeft >= 3; }));
    EXPECT_EQ(MultimediaTimer::KillEvent(id), 0);
    std::lock_guard guard(ticks.lock);
    EXPECT_EQ(ticks.nLastId, id);
    // Equal counts show that no tick was still inside when KillEvent returned.
    EXPECT_EQ(ticks.nEntered, ticks.nLeft);
    EXPECT_EQ(MultimediaTimer::KillEvent(id), MultimediaTimer::TimerErrorNoCanDo);
}

TEST(MultimediaTimer, KillWaitsForTheRunningTick) {
    Ticks ticks;
    ticks.bGateOpen = false;
    const unsigned id = MultimediaTimer::SetEvent(10, &Ticks::Callback, &ticks);
    ASSERT_TRUE(ticks.WaitFor([&] { return ticks.nEntered == 1; }));
    std::atomic<bool> killed = false;
    int leftWhenKilled = -1;
    std::thread killer([&] {
        MultimediaTimer::KillEvent(id);
        std::lock_guard guard(ticks.lock);
        leftWhenKilled = ticks.nLeft;
        killed = true;
    });
    {
        std::lock_guard guard(ticks.lock);
        // While the tick is held at the gate, the killer must still be blocked in KillEvent.
        EXPECT_FALSE(killed);
        ticks.bGateOpen = true;
    }
    ticks.changed.notify_all();
    killer.join();
    // A value of 1 means KillEvent returned only after the held tick left.
    EXPECT_EQ(leftWhenKilled, 1);
    std::lock_guard guard(ticks.lock);
    // Only the held tick ever started, so no tick began after the kill.
    EXPECT_EQ(ticks.nEntered, 1);
}

TEST(MultimediaTimer, KillFromInsideItsOwnTickReturnsAtOnce) {
    Ticks ticks;
    ticks.bKillFromTick = true;
    const unsigned id = MultimediaTimer::SetEvent(10, &Ticks::Callback, &ticks);
    ASSERT_TRUE(ticks.WaitFor([&] { return ticks.nLeft == 1; }));
    std::lock_guard guard(ticks.lock);
    // 0 means the kill made from inside the callback succeeded without waiting for its own tick.
    EXPECT_EQ(ticks.nKillResult, 0);
    EXPECT_EQ(MultimediaTimer::KillEvent(id), MultimediaTimer::TimerErrorNoCanDo);
}

} // namespace
