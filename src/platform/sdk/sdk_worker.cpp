/*
 * Hands batches of jobs to one long-lived thread and blocks the caller until they finish. RunBatch
 * fills jobs_ and raises busy_ under mutex_; Loop takes the jobs, runs them unlocked, then clears
 * busy_ to release the caller. The destructor sets stop_ and joins.
 */
#include "platform/sdk/sdk_worker.h"

#include <exception>

#include "platform/core/log.h"

namespace sl {

// thread_ is declared last, so the mutex, conditions and flags exist before Loop first touches
// them.
SdkWorker::SdkWorker() : thread_([this] { Loop(); }) {}

SdkWorker::~SdkWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void SdkWorker::RunBatch(std::vector<std::function<void()>> jobs) {
    if (jobs.empty()) return;
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return !busy_; });
    jobs_ = std::move(jobs);
    busy_ = true;
    wake_.notify_all();
    done_.wait(lock, [this] { return !busy_; });
}

void SdkWorker::Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || busy_; });
        // Tested before stop_, so a batch already handed over still runs before the thread exits.
        if (busy_) {
            std::vector<std::function<void()>> run;
            run.swap(jobs_);
            lock.unlock();
            for (auto& job : run) {
                // A listener that throws must not take the network thread down with it.
                try {
                    job();
                } catch (const std::exception& e) {
                    Log::Error(std::string("ad network listener failed: ") + e.what());
                }
            }
            lock.lock();
            busy_ = false;
            done_.notify_all();
            continue;
        }
        if (stop_) return;
    }
}

}  // namespace sl
