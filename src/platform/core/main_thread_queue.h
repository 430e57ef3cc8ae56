#pragma once
// Work posted from other threads (outside-service callbacks), run at the start of the next frame
// on the main thread.
#include <functional>
#include <mutex>
#include <vector>

namespace sl {

class MainThreadQueue {
  public:
    void Post(std::function<void()> fn) {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(fn));
    }
    // Runs everything posted before the call; work posted while draining waits for next time.
    size_t Drain() {
        std::vector<std::function<void()>> run;
        {
            std::lock_guard lock(mutex_);
            run.swap(pending_);
        }
        for (auto& fn : run) fn();
        return run.size();
    }
    size_t Pending() const {
        std::lock_guard lock(mutex_);
        return pending_.size();
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
};

}  // namespace sl
