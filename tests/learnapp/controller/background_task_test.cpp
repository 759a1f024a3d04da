/*
 * Runs work through runInBackground and checks on which threads the work and its callback run, how
 * an exception travels, what a cancel does, and that busy workers do not hold up Qt's own
 * painting. The callbacks arrive through the main event loop, so each test has to keep that loop
 * turning with waitFor() until the effect it waits for shows. Locals captured by reference are
 * shared with the workers: those used by both sides at the same time are atomic, the others are
 * touched on one thread or read after delivery.
 */
#include "learnapp/controller/background_task.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

using namespace learnapp;

namespace {

// Spins the main event loop until `done` or a generous deadline.
template <class Pred>
bool waitFor(Pred done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked once more after the loop, so a condition met during the last round of events still
    // counts when the deadline has passed.
    return done();
}

} // namespace

TEST(BackgroundTask, WorksOffTheMainThreadAndDeliversOnIt)
{
    QObject receiver;
    // Written by the worker without an atomic; the test reads it after the result has been
    // delivered.
    QThread* workThread = nullptr;
    QThread* doneThread = nullptr;
    std::optional<int> value;
    runInBackground<int>(
        &receiver,
        [&](std::stop_token) {
            workThread = QThread::currentThread();
            return 42;
        },
        [&](TaskResult<int> result) {
            doneThread = QThread::currentThread();
            value = result.get();
        });
    ASSERT_TRUE(waitFor([&] { return value.has_value(); }));
    EXPECT_EQ(*value, 42);
    EXPECT_NE(workThread, QCoreApplication::instance()->thread());
    EXPECT_EQ(doneThread, QCoreApplication::instance()->thread());
}

TEST(BackgroundTask, FailureReachesTheMainThread)
{
    QObject receiver;
    std::string error;
    runInBackground<int>(
        &receiver, [](std::stop_token) -> int { throw std::runtime_error("boom"); },
        [&](TaskResult<int> result) {
            // get() throws the work's exception again, here on the main thread. It is caught
            // inside the callback because exceptions must not pass through Qt's event loop.
            try {
                result.get();
            } catch (const std::runtime_error& e) {
                error = e.what();
            }
        });
    ASSERT_TRUE(waitFor([&] { return !error.empty(); }));
    EXPECT_EQ(error, "boom");
}

TEST(BackgroundTask, CancelStopsTheWorkAndAGoneReceiverGetsNothing)
{
    std::atomic<bool> started = false;
    std::atomic<bool> sawStop = false;
    bool delivered = false;
    // On the heap, so it can be destroyed while the work is still running.
    auto receiver = std::make_unique<QObject>();
    auto handle = runInBackground<int>(
        receiver.get(),
        [&](std::stop_token token) {
            // Lets the test wait until the work is running, so the cancel does not hit a task that
            // is still queued.
            started = true;
            while (!token.stop_requested()) QThread::msleep(1);
            sawStop = true;
            return 0;
        },
        [&](TaskResult<int>) { delivered = true; });
    ASSERT_TRUE(waitFor([&] { return started.load(); }));
    receiver.reset();
    handle.cancel();
    EXPECT_TRUE(handle.cancelled());
    ASSERT_TRUE(waitFor([&] { return sawStop.load(); }));
    backgroundExecutor().shutdown(); // the work has posted what it made
    // Delivers whatever was posted to the main thread; a result that still reached its callback
    // would set the flag here.
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
}

TEST(BackgroundTask, PaintingGoesOnWhileEveryWorkerIsBusy)
{
    // Every worker holds on until the main thread has painted, or for a minute.
    const int workers = backgroundExecutor().threadLimit();
    std::atomic<int> running = 0;
    std::atomic<bool> painted = false;
    // Counts the tasks that saw the painting finish. One that gives up after its minute still
    // returns, but is not counted.
    std::atomic<int> sawPainting = 0;
    int delivered = 0;
    QObject receiver;
    for (int i = 0; i < workers; ++i)
        runInBackground<int>(
            &receiver,
            [&](std::stop_token) {
                ++running;
                QElapsedTimer waited;
                waited.start();
                while (!painted && waited.elapsed() < 60000) QThread::msleep(1);
                if (painted) ++sawPainting;
                return 0;
            },
            [&](TaskResult<int>) { ++delivered; });
    // Reached when as many tasks run at once as the executor has threads, so none is free for
    // other work.
    ASSERT_TRUE(waitFor([&] { return running == workers; }));

    // Qt splits an antialiased fill this large among its own pool's threads and waits for them.
    QImage image(1200, 900, QImage::Format_ARGB32_Premultiplied);
    // Black first, so a white pixel at the end can come only from the fill.
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(10.5, 10.5, 1100, 800), 13, 13);
    painter.fillPath(shape, Qt::white);
    painter.end();
    painted = true;

    ASSERT_TRUE(waitFor([&] { return delivered == workers; }));
    // Had the fill needed one of these workers, they would have given up before it finished and
    // the count would fall short.
    EXPECT_EQ(sawPainting, workers);
    // This point lies well inside the shape, which spans 1100 by 800 from 10.5, far from its
    // smoothed edges.
    EXPECT_EQ(image.pixelColor(600, 400), QColor(Qt::white));
}
