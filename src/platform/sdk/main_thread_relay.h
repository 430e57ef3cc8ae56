#pragma once
// Turns a listener into one that may be called from any thread: the call is posted to the
// main-thread queue and runs there at the start of the next frame, unless the relay's owner is
// gone by then.
#include <functional>
#include <memory>
#include <tuple>
#include <utility>

#include "platform/core/main_thread_queue.h"

namespace sl {

class MainThreadRelay {
  public:
    explicit MainThreadRelay(MainThreadQueue& queue)
        : queue_(&queue), alive_(std::make_shared<int>(0)) {}
    MainThreadRelay(const MainThreadRelay&) = delete;
    MainThreadRelay& operator=(const MainThreadRelay&) = delete;

    // A callable taking the same arguments as `fn`; calling it posts `fn` with copies of them.
    template <class... Args, class F>
    std::function<void(Args...)> Wrap(F fn) {
        MainThreadQueue* q = queue_;
        std::weak_ptr<int> alive = alive_;
        return [q, alive, fn = std::move(fn)](Args... args) {
            q->Post([alive, fn, tup = std::make_tuple(std::decay_t<Args>(args)...)]() mutable {
                if (alive.expired()) return;
                std::apply(fn, std::move(tup));
            });
        };
    }

  private:
    MainThreadQueue* queue_;
    std::shared_ptr<int> alive_;  // expires with the relay: late posts then do nothing
};

}  // namespace sl
