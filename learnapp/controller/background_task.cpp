#include "learnapp/controller/background_task.hpp"

#include <atomic>

namespace learnapp {

namespace {

QThreadPool& pool()
{
    static QThreadPool threads;
    return threads;
}

std::atomic<bool> awaitedAtTeardown = false;

// Run as the application object goes, before it stops taking events (as Qt waits for its own pool).
void awaitPool()
{
    pool().waitForDone();
    awaitedAtTeardown = false;
}

} // namespace

QThreadPool& backgroundPool()
{
    if (!awaitedAtTeardown.exchange(true)) qAddPostRoutine(awaitPool);
    return pool();
}

} // namespace learnapp
