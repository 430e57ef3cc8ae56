/*
 * Runs coroutine sequences and delayed calls against a clock that the caller passes in. Resume
 * publishes the task in two thread-local variables, and the awaitables use them to record on that
 * task what it waits for and which coroutine to continue. ResumeFrame and ResumeFixed later test
 * those records and resume the tasks whose wait is over. Stopping or cancelling only sets a mark;
 * Compact frees the marked entries, leaving out tasks whose coroutine is still on the stack.
 */
#include "platform/core/sequence.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "platform/core/component.h"
#include "platform/core/log.h"

namespace sl {

namespace {
// Both are set by Resume and put back when it returns, so they are null outside a sequence, and a
// sequence started from within another does not disturb the outer one.
thread_local SequenceTask* tCurrent = nullptr;
thread_local const SequenceScheduler* tScheduler = nullptr;
}  // namespace

SequenceTask* SequenceScheduler::Current() {
    return tCurrent;
}

// ---- Sequence ----

Sequence& Sequence::operator=(Sequence&& o) noexcept {
    // Without this test a self-move would destroy the frame it is meant to keep. Moving empties
    // the source, so one Sequence at a time owns a frame.
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(o.handle_, {});
    }
    return *this;
}

Sequence::~Sequence() {
    if (handle_) handle_.destroy();
}

void Sequence::promise_type::unhandled_exception() {
    // Game code does not let exceptions out; one that escapes ends this sequence, logged.
    try {
        // Rethrown only to find out its type; it goes no further than the handlers below.
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("sequence ended by an error: ") + e.what());
    } catch (...) {
        Log::Error("sequence ended by an unknown error");
    }
    // The coroutine still goes on to its final suspend; this flag tells FinalAwaiter not to
    // continue the parent and Resume to stop the whole task.
    if (tCurrent) tCurrent->failed = true;
}

std::coroutine_handle<> Sequence::FinalAwaiter::await_suspend(Handle h) noexcept {
    SequenceTask* t = tCurrent;
    auto cont = h.promise().continuation;
    // A finished child passes control straight to the sequence that awaited it. A root has no
    // continuation, and a failed child must not wake its parent, so both return the no-op
    // coroutine, which brings control back to Resume.
    if (cont && t && !t->failed) {
        t->leaf = cont;
        return cont;
    }
    return std::noop_coroutine();
}

std::coroutine_handle<> Sequence::Awaiter::await_suspend(std::coroutine_handle<> parent) noexcept {
    // The child has been suspended since its creation. Link it to the parent first, then return it
    // so that it starts at once, within the same Resume.
    child.promise().continuation = parent;
    if (SequenceTask* t = tCurrent) t->leaf = child;
    return child;
}

// ---- awaitables ----

static SequenceTask& CurrentTask() {
    SequenceTask* t = tCurrent;
    if (!t) std::terminate();  // awaiting outside a started sequence is a programming error
    return *t;
}

void WaitScaled::await_suspend(std::coroutine_handle<> h) const {
    SequenceTask& t = CurrentTask();
    t.leaf = h;
    t.kind = WaitKind::Scaled;
    // With the clock at 10.0, a wait of 0.5 ends at 10.5. A wait of 0 still suspends until a later
    // check in ResumeFrame.
    t.until = tScheduler->clock().time + double(seconds);
}

void WaitReal::await_suspend(std::coroutine_handle<> h) const {
    SequenceTask& t = CurrentTask();
    t.leaf = h;
    t.kind = WaitKind::Real;
    t.until = tScheduler->clock().unscaledTime + double(seconds);
}

void NextFrame::await_suspend(std::coroutine_handle<> h) const {
    SequenceTask& t = CurrentTask();
    t.leaf = h;
    t.kind = WaitKind::NextFrame;
    // ResumeFrame needs a strictly greater number: a wait recorded in frame 7 ends in frame 8 at
    // the earliest.
    t.frame = tScheduler->clock().frame;
}

void WaitUntil::await_suspend(std::coroutine_handle<> h) const {
    SequenceTask& t = CurrentTask();
    t.leaf = h;
    t.kind = WaitKind::Until;
    // A predicate that is already true never gets here, since await_ready tests it first. An empty
    // one does, and ResumeFrame then counts it as fulfilled.
    t.predicate = predicate;
}

void WaitFixed::await_suspend(std::coroutine_handle<> h) const {
    SequenceTask& t = CurrentTask();
    t.leaf = h;
    t.kind = WaitKind::Fixed;
}

// ---- handles ----

bool SequenceHandle::IsRunning() const {
    // The handle looks its sequence up by id, and ids only count up, so an ended sequence is
    // simply not found. A default handle has no scheduler and reports false.
    return scheduler_ && scheduler_->IsRunning(id_);
}
void SequenceHandle::Stop() {
    if (scheduler_) scheduler_->Stop(id_);
}
bool InvokeHandle::IsPending() const {
    return scheduler_ && scheduler_->IsInvokePending(id_);
}
void InvokeHandle::Cancel() {
    if (scheduler_) scheduler_->CancelInvoke(id_);
}

// ---- scheduler ----

SequenceScheduler::~SequenceScheduler() {
    for (auto& t : tasks_) t->stopped = true;
    tasks_.clear();  // destroys every coroutine frame
}

void SequenceScheduler::Resume(SequenceTask& t) {
    SequenceTask* prevTask = tCurrent;
    const SequenceScheduler* prevSched = tScheduler;
    tCurrent = &t;
    tScheduler = this;
    // Forget the old wait before continuing; the coroutine records a new one if it suspends again.
    t.kind = WaitKind::None;
    t.predicate = nullptr;
    // While this is above zero, Compact keeps the task and the resume loops pass over it.
    ++t.running;
    t.leaf.resume();
    --t.running;
    tCurrent = prevTask;
    tScheduler = prevSched;
    // A failed child leaves the root suspended and not done, so the failure flag has to be tested
    // as well.
    if (t.failed || t.root.Done()) {
        t.stopped = true;
    }
    needsCompact_ = needsCompact_ || t.stopped;
}

SequenceHandle SequenceScheduler::Start(Component* owner, Sequence seq) {
    if (!seq.Valid()) return {};
    auto task = std::make_unique<SequenceTask>();
    task->id = nextId_++;
    task->owner = owner;
    // Lets the per-owner methods return early for components that never started a sequence or a
    // delayed call.
    if (owner) owner->ownedSequences_ = true;
    Sequence::Handle h = seq.Release();
    task->leaf = h;
    // The root owns the frame from here on, so deleting the task destroys the coroutine with it.
    task->root = Sequence(h);
    SequenceTask* raw = task.get();
    tasks_.push_back(std::move(task));
    // Entered before the first run, so that the sequence can already be found by id while it
    // executes.
    byId_[raw->id] = raw;
    Resume(*raw);
    uint64_t id = raw->id;
    if (raw->stopped && raw->running == 0) Compact();
    return SequenceHandle(this, id);
}

void SequenceScheduler::Stop(uint64_t id) {
    auto it = byId_.find(id);
    if (it == byId_.end()) return;
    it->second->stopped = true;
    // Removed from the index now, so IsRunning and RunningCount change at once, while the frame
    // itself waits for Compact.
    byId_.erase(it);
    needsCompact_ = true;
}

bool SequenceScheduler::IsRunning(uint64_t id) const {
    auto it = byId_.find(id);
    return it != byId_.end() && !it->second->stopped;
}

void SequenceScheduler::StopOwnedBy(const Component* owner) {
    if (owner && !owner->ownedSequences_) return;
    for (auto& t : tasks_)
        if (t->owner == owner && !t->stopped) {
            t->stopped = true;
            byId_.erase(t->id);
            needsCompact_ = true;
        }
    // The owner may be going away: forget it so nothing resumes against it.
    for (auto& t : tasks_)
        if (t->owner == owner && t->running == 0) t->owner = nullptr;
}

void SequenceScheduler::Compact() {
    // A stopped task whose coroutine is still on the stack (it stopped itself) is destroyed
    // after it suspends, on a later compaction.
    std::vector<std::unique_ptr<SequenceTask>> keep;
    keep.reserve(tasks_.size());
    for (auto& t : tasks_) {
        if (t->stopped && t->running == 0) {
            byId_.erase(t->id);
            continue;  // unique_ptr destroys the frame
        }
        keep.push_back(std::move(t));
    }
    // The old vector, now in keep, still holds the stopped tasks. Their frames are destroyed when
    // the function returns, after the scheduler's own lists are in order.
    tasks_.swap(keep);
    needsCompact_ = false;
    std::erase_if(timers_, [](const Timer& tm) { return tm.cancelled; });
}

void SequenceScheduler::ResumeFrame(const Clock& clock) {
    // Stored first, because the checks below and the waits recorded by resumed sequences both read
    // it.
    clock_ = clock;
    size_t n = tasks_.size();
    for (size_t i = 0; i < n; ++i) {
        SequenceTask& t = *tasks_[i];
        if (t.stopped || t.running) continue;
        bool ready = false;
        switch (t.kind) {
            case WaitKind::Scaled:
                // The small margin absorbs rounding in summed frame times, so a wait is not held a
                // frame longer for a tiny shortfall.
                ready = clock_.time >= t.until - 1e-9;
                break;
            case WaitKind::Real:
                ready = clock_.unscaledTime >= t.until - 1e-9;
                break;
            case WaitKind::NextFrame:
                ready = clock_.frame > t.frame;
                break;
            case WaitKind::Until:
                ready = !t.predicate || t.predicate();
                break;
            case WaitKind::Fixed:
            case WaitKind::None:
                break;
        }
        if (ready) Resume(t);
    }
    // Delayed calls follow scaled time. A call may start or cancel others.
    for (size_t i = 0; i < timers_.size(); ++i) {
        if (timers_[i].cancelled || clock_.time < timers_[i].next - 1e-9) continue;
        // Copied, since the call may add timers and so move the entry it is stored in.
        auto fn = timers_[i].fn;
        if (timers_[i].period < 0) {
            timers_[i].cancelled = true;
        } else {
            // A period of 0 would fire every frame forever; treat it as once a frame.
            timers_[i].next += std::max(double(timers_[i].period), 1e-6);
        }
        needsCompact_ = true;
        // Called after the entry is updated, so a repeating call can cancel itself and a single
        // one no longer counts as pending.
        fn();
    }
    if (needsCompact_) Compact();
}

void SequenceScheduler::ResumeFixed() {
    size_t n = tasks_.size();
    for (size_t i = 0; i < n; ++i) {
        SequenceTask& t = *tasks_[i];
        if (!t.stopped && !t.running && t.kind == WaitKind::Fixed) Resume(t);
    }
    if (needsCompact_) Compact();
}

InvokeHandle SequenceScheduler::Invoke(Component* owner, std::function<void()> fn, float delay,
                                       float period) {
    if (owner) owner->ownedSequences_ = true;
    // A negative delay counts as 0, which makes the call due at the current clock time.
    Timer tm{nextId_++, owner, std::move(fn), clock_.time + std::max(0.0f, delay), period};
    uint64_t id = tm.id;
    timers_.push_back(std::move(tm));
    return InvokeHandle(this, id);
}

void SequenceScheduler::CancelInvoke(uint64_t id) {
    for (auto& tm : timers_)
        if (tm.id == id) tm.cancelled = true;
}

bool SequenceScheduler::IsInvokePending(uint64_t id) const {
    for (auto& tm : timers_)
        if (tm.id == id) return !tm.cancelled;
    return false;
}

void SequenceScheduler::CancelInvokesOf(const Component* owner) {
    if (owner && !owner->ownedSequences_) return;
    for (auto& tm : timers_)
        if (tm.owner == owner) tm.cancelled = true;
}

bool SequenceScheduler::HasInvokesOf(const Component* owner) const {
    if (owner && !owner->ownedSequences_) return false;
    for (auto& tm : timers_)
        if (tm.owner == owner && !tm.cancelled) return true;
    return false;
}

}  // namespace sl
