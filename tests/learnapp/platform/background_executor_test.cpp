#include "learnapp/platform/background_executor.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace learnapp;
using namespace std::chrono_literals;

namespace {

// A gate work waits at until the test opens it.
class Gate {
public:
    void open()
    {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void pass()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

template <class Pred>
bool eventually(Pred done)
{
    const auto limit = std::chrono::steady_clock::now() + 60s;
    while (!done() && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(1ms);
    return done();
}

} // namespace

TEST(BackgroundExecutor, StopAsksTheWorkToStopAndWaitsForIt)
{
    std::atomic<bool> began = false;
    std::atomic<bool> ended = false;
    BackgroundExecutor executor(60s);
    auto job = executor.start([&](std::stop_token stop) {
        began = true;
        while (!stop.stop_requested()) std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(20ms); // what it does after the stop is waited for too
        ended = true;
    });
    ASSERT_TRUE(eventually([&] { return began.load(); }));
    EXPECT_FALSE(job.finished());
    job.stop();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(job.finished());
    EXPECT_TRUE(job.cancelled());
}

// With every thread of the pool taken, work that a stop waits for has not begun: it runs on the
// thread that waits, with its token stopped, rather than the wait lasting as long as the others.
TEST(BackgroundExecutor, WorkNotBegunRunsOnTheThreadThatWaitsForIt)
{
    Gate gate;
    std::atomic<int> holding = 0;
    BackgroundExecutor executor(60s); // after what the work uses: gone first, waiting for it
    for (int i = 0; i < executor.threadLimit(); ++i)
        executor.start([&](std::stop_token) {
            ++holding;
            gate.pass();
        });
    ASSERT_TRUE(eventually([&] { return holding == executor.threadLimit(); }));

    std::thread::id ranOn;
    bool stopped = false;
    auto job = executor.start([&](std::stop_token stop) {
        ranOn = std::this_thread::get_id();
        stopped = stop.stop_requested();
        EXPECT_EQ(BackgroundExecutor::currentStopToken().stop_requested(), stopped);
    });
    job.stop();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(BackgroundExecutor::currentStopToken().stop_possible()); // the waiting thread's own again
    gate.open();
}

// The application's exit (shutdown) waits for the work still running; work nobody waits for any
// more is asked to stop, and waited for only as long as the grace.
TEST(BackgroundExecutor, ShutdownWaitsForTheWorkAndStopsWhatWasAbandoned)
{
    std::atomic<bool> finished = false;
    std::atomic<bool> abandonedSawStop = false;
    std::atomic<bool> abandonedBegan = false;
    {
        BackgroundExecutor executor(60s);
        executor.start([&](std::stop_token) {
            for (int i = 0; i < 5; ++i) std::this_thread::sleep_for(2ms);
            finished = true;
        });
        auto abandoned = executor.start([&](std::stop_token stop) {
            abandonedBegan = true;
            while (!stop.stop_requested()) std::this_thread::sleep_for(1ms);
            abandonedSawStop = true;
        });
        ASSERT_TRUE(eventually([&] { return abandonedBegan.load(); }));
        abandoned.abandon();
    }
    EXPECT_TRUE(finished);
    EXPECT_TRUE(abandonedSawStop);
}

TEST(BackgroundExecutor, WhatAWorkerPostsArrivesOnTheMainThreadInOrder)
{
    auto receiver = std::make_unique<QObject>();
    std::vector<int> arrived;
    std::vector<bool> onMain;
    BackgroundExecutor executor(60s);
    executor.start([&, guard = QPointer<QObject>(receiver.get())](std::stop_token) {
        for (int i = 0; i < 100; ++i)
            postToMainThread(guard, [&, i] {
                arrived.push_back(i);
                onMain.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
            });
    });
    QElapsedTimer waited;
    waited.start();
    while (arrived.size() < 100 && waited.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(arrived.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(arrived[static_cast<std::size_t>(i)], i);
        EXPECT_TRUE(onMain[static_cast<std::size_t>(i)]);
    }

    // Posted for a receiver that is gone, nothing runs.
    bool ran = false;
    executor
        .start([&, guard = QPointer<QObject>(receiver.get())](std::stop_token) { postToMainThread(guard, [&] { ran = true; }); })
        .wait();
    receiver.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}
