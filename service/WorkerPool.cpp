#include "service/WorkerPool.h"

#include <chrono>

namespace orvandel::service {
namespace {

// A worker with nothing to do for this long ends; the next busy spell starts new ones.
constexpr std::chrono::seconds kIdleWorkerTime{30};

} // namespace

WorkerPool::WorkerPool(std::size_t maxThreads) : maxThreads_(maxThreads) {}

WorkerPool::~WorkerPool()
{
    shutdown();
}

bool WorkerPool::run(std::function<void()> job)
{
    std::vector<std::thread> ended;
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return false;
        jobs_.push_back(std::move(job));
        // An idle thread counts until it has woken and taken a job; more jobs than idle
        // threads would otherwise wait behind jobs that take seconds.
        if (idle_ > 0)
            wake_.notify_one();
        if (jobs_.size() > idle_ && threads_.size() < maxThreads_) {
            std::thread t([this] { work(); });
            threads_.emplace(t.get_id(), std::move(t));
        }
        ended = takeEnded();
    }
    for (std::thread& t : ended)
        t.join();
    return true;
}

void WorkerPool::shutdown()
{
    std::unordered_map<std::thread::id, std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        wake_.notify_all();
        threads.swap(threads_);
        ended_.clear();
    }
    for (auto& [id, t] : threads)
        t.join();
}

void WorkerPool::work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        const bool got =
            wake_.wait_for(lock, kIdleWorkerTime, [this] { return stopping_ || !jobs_.empty(); });
        --idle_;
        if (jobs_.empty() && (stopping_ || !got)) {
            // Joined by the next run(), or by shutdown(), which has taken the thread.
            if (!stopping_)
                ended_.push_back(std::this_thread::get_id());
            return;
        }
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

std::vector<std::thread> WorkerPool::takeEnded()
{
    std::vector<std::thread> ended;
    for (const std::thread::id id : ended_) {
        auto it = threads_.find(id);
        if (it != threads_.end()) {
            ended.push_back(std::move(it->second));
            threads_.erase(it);
        }
    }
    ended_.clear();
    return ended;
}

} // namespace orvandel::service
