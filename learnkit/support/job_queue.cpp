#include "learnkit/support/job_queue.hpp"

#include "learnkit/support/background_priority.hpp"

namespace learnkit {

namespace {
thread_local bool runningJobs = false;
}

std::size_t JobQueue::threadsBesideCaller()
{
    static const std::size_t threads = [] {
        const auto processors = std::thread::hardware_concurrency();
        return processors > 1 ? processors - 1 : 0;
    }();
    return threads;
}

bool JobQueue::onJobThread() { return runningJobs; }

JobQueue::JobQueue(std::size_t threads, Pace pace) : waitingLimit_(4 * threads), pace_(pace)
{
    threads_.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

JobQueue::~JobQueue()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    jobAdded_.notify_all();
    threads_.clear(); // joins
}

void JobQueue::add(std::function<void()> job)
{
    {
        std::unique_lock lock(mutex_);
        jobMoved_.wait(lock, [&] { return failure_ || waiting_.size() < waitingLimit_; });
        throwIfFailed();
        waiting_.push_back(std::move(job));
    }
    jobAdded_.notify_one();
}

void JobQueue::finish()
{
    std::unique_lock lock(mutex_);
    jobMoved_.wait(lock, [&] { return running_ == 0 && (failure_ || waiting_.empty()); });
    throwIfFailed();
}

void JobQueue::throwIfFailed()
{
    if (failure_) std::rethrow_exception(failure_);
}

void JobQueue::work()
{
    runningJobs = true;
    if (pace_ == Pace::behindTheWindow) runBehindTheWindow();
    std::unique_lock lock(mutex_);
    for (;;) {
        jobAdded_.wait(lock, [&] { return stopping_ || (!failure_ && !waiting_.empty()); });
        if (stopping_) return;
        auto job = std::move(waiting_.front());
        waiting_.pop_front();
        ++running_;
        lock.unlock();
        jobMoved_.notify_one(); // room to add
        std::exception_ptr failure;
        try {
            job();
        } catch (...) {
            failure = std::current_exception();
        }
        job = nullptr; // what the job held is freed outside the lock
        lock.lock();
        --running_;
        if (failure && !failure_) failure_ = failure;
        jobMoved_.notify_one();
    }
}

} // namespace learnkit
