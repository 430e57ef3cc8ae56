#pragma once
// The thread on which the stand-in networks raise their events, as a real network's client
// library does. Each frame the due events are handed over as one batch and the frame waits for
// the batch to finish: listeners see a foreign thread, yet a headless run stays repeatable
// (whatever they post reaches the main-thread queue before the next frame drains it).
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sl {

class SdkWorker {
  public:
    SdkWorker();
    ~SdkWorker();
    SdkWorker(const SdkWorker&) = delete;
    SdkWorker& operator=(const SdkWorker&) = delete;

    // Runs the jobs in order on the worker thread; returns when all have run.
    void RunBatch(std::vector<std::function<void()>> jobs);
    bool OnWorkerThread() const { return std::this_thread::get_id() == thread_.get_id(); }

  private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::function<void()>> jobs_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace sl
