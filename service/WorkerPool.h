#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace orvandel::service {

// Runs each job on a thread as soon as it is given: a thread that waits (for a date to be
// recorded, say) costs little, a job that waits for a thread costs everyone behind it. Threads
// are made as they are needed, up to `maxThreads`, and end after a while idle.
class WorkerPool
{
public:
    explicit WorkerPool(std::size_t maxThreads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // False once the pool is shut down; the job is not run then.
    bool run(std::function<void()> job);
    // Runs the jobs already given, then ends every thread.
    void shutdown();

private:
    void work();
    std::vector<std::thread> takeEnded();

    const std::size_t maxThreads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::unordered_map<std::thread::id, std::thread> threads_;
    std::vector<std::thread::id> ended_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

} // namespace orvandel::service
