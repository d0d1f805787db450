/*
 * Runs EnginePool with ScriptedRecognizer engines that recognize nothing, together with a Gate
 * that holds each task until it is opened, so a test can fill the engines and the queue on
 * purpose. Tasks are callables that take the engine they run on, and submit reports whether the
 * pool accepted them. Each test opens the gate before the pool goes out of scope and then checks
 * what ran, on which engine and thread, and what reached the log.
 */
#include "service/EnginePool.h"

#include "tests/service/FakeRecognizers.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <set>
#include <stdexcept>

namespace {

using ocrd::EnginePool;
using service_testing::Gate;

// Builds count interchangeable engines that answer with no lines; the tests here only look at
// which engine a task gets, never at its result.
std::vector<std::unique_ptr<ocrd::TextRecognizer>> engines(size_t count)
{
    std::vector<std::unique_ptr<ocrd::TextRecognizer>> list;
    for (size_t i = 0; i < count; ++i)
        list.push_back(std::make_unique<service_testing::ScriptedRecognizer>(std::vector<ocrd::RecognizedLine> {}));
    return list;
}

TEST(EnginePool, RefusesOnceEveryEngineIsBusyAndTheQueueIsFull)
{
    Gate gate;
    // Counted only after a task has passed the gate, so it shows how many accepted tasks actually
    // ran.
    std::atomic<int> ran = 0;
    auto gated = [&](ocrd::TextRecognizer&) {
        gate.passThrough();
        ++ran;
    };
    {
        // One engine and a queue of two hold three tasks: one running and two waiting.
        EnginePool pool(engines(1), 2);
        ASSERT_TRUE(pool.submit(gated));
        // Waiting until the first task stands at the gate makes it the running one, so the next
        // two submits can only go to the queue.
        ASSERT_TRUE(gate.waitForWaiting(1));
        EXPECT_TRUE(pool.submit(gated));
        EXPECT_TRUE(pool.submit(gated));
        EXPECT_FALSE(pool.submit(gated)) << "one running and two waiting fill an engine with a queue of two";
        gate.open();
    }
    // Read after the pool's scope has ended; the gate was opened before that, so all three
    // accepted tasks have finished by now.
    EXPECT_EQ(ran, 3) << "every accepted task runs, the refused one never";
}

TEST(EnginePool, AcceptsAgainOnceTheQueueDrains)
{
    Gate gate;
    // With a queue of zero, only the task running on the single engine is held; any further submit
    // is refused while it runs.
    EnginePool pool(engines(1), 0);
    std::promise<void> done;
    ASSERT_TRUE(pool.submit([&](ocrd::TextRecognizer&) { gate.passThrough(); }));
    ASSERT_TRUE(gate.waitForWaiting(1));
    EXPECT_FALSE(pool.submit([](ocrd::TextRecognizer&) {}));
    gate.open();
    // Retry until the worker is idle again; a refusal now may only be momentary.
    bool accepted = false;
    // Up to 1000 tries, 5 ms apart, give the worker roughly 5 s to become idle.
    for (int attempt = 0; attempt < 1000 && !accepted; ++attempt) {
        accepted = pool.submit([&](ocrd::TextRecognizer&) { done.set_value(); });
        if (!accepted)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(accepted);
    EXPECT_EQ(done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

TEST(EnginePool, EnginesWorkAtTheSameTimeEachOnItsOwnThread)
{
    Gate gate;
    std::mutex mutex;
    std::set<ocrd::TextRecognizer*> enginesSeen;
    std::set<std::thread::id> threadsSeen;
    {
        // Two engines and no queue: both tasks must stand at the gate at once, so each holds a
        // different engine on a different thread.
        EnginePool pool(engines(2), 0);
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(pool.submit([&](ocrd::TextRecognizer& engine) {
                {
                    std::lock_guard lock(mutex);
                    enginesSeen.insert(&engine);
                    threadsSeen.insert(std::this_thread::get_id());
                }
                gate.passThrough();
            }));
        }
        EXPECT_TRUE(gate.waitForWaiting(2)) << "both engines must be busy at once";
        // Both engines are busy and there is no queue, so a third task is refused.
        EXPECT_FALSE(pool.submit([](ocrd::TextRecognizer&) {}));
        gate.open();
    }
    EXPECT_EQ(enginesSeen.size(), 2u);
    EXPECT_EQ(threadsSeen.size(), 2u);
}

TEST(EnginePool, ATaskThatThrowsLeavesTheWorkerRunning)
{
    // Catches the pool's log output, so the test can see that the thrown message was logged.
    testing_support::LogCapture log;
    std::promise<void> after;
    {
        EnginePool pool(engines(1), 4);
        ASSERT_TRUE(pool.submit([](ocrd::TextRecognizer&) { throw std::runtime_error("boom"); }));
        // Runs on the same single engine after the throwing task, which shows that the worker
        // survived the exception.
        ASSERT_TRUE(pool.submit([&](ocrd::TextRecognizer&) { after.set_value(); }));
        EXPECT_EQ(after.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    }
    EXPECT_TRUE(log.contains("boom"));
}

} // namespace
