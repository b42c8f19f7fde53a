/*
 * Worker threads claim job indexes from a shared counter until the jobs run out or one fails,
 * while the caller waits for them all. Jobs already running at a failure still finish.
 */
#include "job_pool.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace content_builder {

bool runJobs(const std::vector<std::function<bool(std::string&)>>& jobs, unsigned workers,
             std::string& error) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex errorMutex;
    auto work = [&] {
        for (std::size_t i = next++; i < jobs.size() && !failed; i = next++) {
            std::string e;
            if (!jobs[i](e)) {
                std::lock_guard lock(errorMutex);
                // The exchange lets one thread alone write the caller's string.
                if (!failed.exchange(true)) {
                    error = e;
                }
            }
        }
    };
    std::vector<std::thread> threads;
    // 8 workers for 3 jobs start 3 threads; 0 workers still start one.
    const unsigned n = std::max(1u, std::min<unsigned>(workers, static_cast<unsigned>(jobs.size())));
    for (unsigned i = 0; i < n; ++i) {
        threads.emplace_back(work);
    }
    for (std::thread& t : threads) {
        t.join();
    }
    return !failed;
}

} // namespace content_builder
