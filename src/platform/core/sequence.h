#pragma once
// Timed sequences: coroutines owned by a component, resumed by the engine once per frame after
// every Update (WaitFixed ones after each physics step).
//
//   Sequence Door::OpenLater() {
//       co_await WaitReal{1.0f};      // real seconds, runs while the game is paused
//       co_await WaitScaled{0.5f};    // game seconds, stops while the time scale is 0
//       co_await Close();             // another sequence, run to its end
//   }
//
// A sequence ends when it returns, when it is stopped through its handle, when its component
// is destroyed, or when its object is deactivated. Disabling the component does not stop it.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace sl {

class Component;
class SequenceScheduler;
struct SequenceTask;

class Sequence {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        std::coroutine_handle<> continuation;
        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept;
    ~Sequence();

    // Awaiting a sequence runs it inside the awaiting one.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept;
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() & noexcept { return Awaiter{handle_}; }
    Awaiter operator co_await() && noexcept { return Awaiter{handle_}; }

    Handle Release() { return std::exchange(handle_, {}); }
    bool Done() const { return handle_ && handle_.done(); }
    bool Valid() const { return bool(handle_); }

  private:
    Handle handle_;
};

// What a suspended sequence waits for.
enum class WaitKind { None, Scaled, Real, NextFrame, Until, Fixed };

struct WaitScaled {
    float seconds;  // game seconds (time scale applies)
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};
struct WaitReal {
    float seconds;  // real seconds (time scale ignored)
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};
struct WaitUntil {
    std::function<bool()> predicate;  // checked once a frame, in the sequence phase
    bool await_ready() const { return predicate && predicate(); }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};
struct WaitFixed {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

// A handle to a running sequence; safe to keep after the sequence has ended.
class SequenceHandle {
  public:
    SequenceHandle() = default;
    SequenceHandle(SequenceScheduler* s, uint64_t id) : scheduler_(s), id_(id) {}
    bool IsRunning() const;
    void Stop();
    uint64_t Id() const { return id_; }

  private:
    SequenceScheduler* scheduler_ = nullptr;
    uint64_t id_ = 0;
};

// A delayed or repeating call; cancellable.
class InvokeHandle {
  public:
    InvokeHandle() = default;
    InvokeHandle(SequenceScheduler* s, uint64_t id) : scheduler_(s), id_(id) {}
    bool IsPending() const;
    void Cancel();

  private:
    SequenceScheduler* scheduler_ = nullptr;
    uint64_t id_ = 0;
};

struct SequenceTask {
    uint64_t id = 0;
    Component* owner = nullptr;
    Sequence root;
    std::coroutine_handle<> leaf;
    WaitKind kind = WaitKind::None;
    double until = 0;
    int64_t frame = 0;
    std::function<bool()> predicate;
    bool stopped = false;
    bool failed = false;
    int running = 0;
};

class SequenceScheduler {
  public:
    struct Clock {
        double time = 0;          // scaled seconds
        double unscaledTime = 0;  // real seconds
        int64_t frame = 0;
    };

    SequenceScheduler() = default;
    ~SequenceScheduler();
    SequenceScheduler(const SequenceScheduler&) = delete;
    SequenceScheduler& operator=(const SequenceScheduler&) = delete;

    // Runs the sequence at once up to its first wait.
    SequenceHandle Start(Component* owner, Sequence seq);
    void Stop(uint64_t id);
    bool IsRunning(uint64_t id) const;
    void StopOwnedBy(const Component* owner);

    InvokeHandle Invoke(Component* owner, std::function<void()> fn, float delay, float period);
    void CancelInvoke(uint64_t id);
    bool IsInvokePending(uint64_t id) const;
    void CancelInvokesOf(const Component* owner);
    bool HasInvokesOf(const Component* owner) const;

    // Frame phase: resume waits that ended, then run due calls.
    void ResumeFrame(const Clock& clock);
    // After each physics step.
    void ResumeFixed();

    size_t RunningCount() const { return byId_.size(); }
    const Clock& clock() const { return clock_; }
    void SetClock(const Clock& c) { clock_ = c; }

    // The task being resumed right now (awaitables record their wait on it).
    static SequenceTask* Current();

  private:
    void Resume(SequenceTask& t);
    void Compact();

    struct Timer {
        uint64_t id;
        Component* owner;
        std::function<void()> fn;
        double next;
        float period;  // < 0: once
        bool cancelled = false;
    };

    Clock clock_;
    uint64_t nextId_ = 1;
    std::vector<std::unique_ptr<SequenceTask>> tasks_;
    std::unordered_map<uint64_t, SequenceTask*> byId_;
    std::vector<Timer> timers_;
    bool needsCompact_ = false;
};

}  // namespace sl
