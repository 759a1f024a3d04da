#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace learnkit {

// learnkit's one way to spread work over threads: jobs run on other threads while the one adding
// them goes on, and are over when it has finished them (or left the queue). At most a few per thread
// wait, so the adder never runs far ahead of them. After a job fails the rest are dropped, and the
// failure is thrown again to the adder.
class JobQueue {
public:
    // Whether the threads yield the processors to the window (see runBehindTheWindow()).
    enum class Pace { asTheCaller, behindTheWindow };

    // The threads there are beside the caller's: none on a machine with one processor.
    static std::size_t threadsBesideCaller();
    // Whether the calling thread runs the jobs of a queue (they should not start queues of their own).
    static bool onJobThread();

    // `threads` must be at least 1.
    explicit JobQueue(std::size_t threads, Pace pace = Pace::asTheCaller);
    // Waits for the jobs running; those waiting are dropped.
    ~JobQueue();
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    // Waits while too many jobs wait; throws the first failure.
    void add(std::function<void()> job);
    // Waits for every job added; throws the first failure.
    void finish();

private:
    void work();
    void throwIfFailed(); // with the mutex held

    std::mutex mutex_;
    // Apart, so that adding a job wakes one thread to run it rather than every thread waiting.
    std::condition_variable jobAdded_; // the threads wait for jobs (or the end)
    std::condition_variable jobMoved_; // the adder waits for room or for the jobs to end
    std::deque<std::function<void()>> waiting_;
    std::size_t running_ = 0;
    std::exception_ptr failure_;
    bool stopping_ = false;
    std::size_t waitingLimit_;
    Pace pace_;
    std::vector<std::jthread> threads_;
};

} // namespace learnkit
