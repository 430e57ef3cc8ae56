/*
 * Owns the game objects, drives component lifecycles and runs the frame. A new component enters
 * the phase lists at once, but RunPhase passes over it until Awake, OnEnable and Start have run,
 * with Awake held back while a template is being built. Destruction has two stages: marking takes
 * effect immediately, and FlushDestroys later runs the hooks and frees the memory, so raw pointers
 * hold until that flush. The flags awoken_, enabledCalled_, startQueued_ and started_ on each
 * component record how far it has come and keep hooks paired when they re-enter the engine.
 */
#include "platform/core/engine.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_set>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/store/preference_store.h"

namespace sl {

namespace {
Engine* gCurrent = nullptr;
}

Engine& Engine::Current() {
    if (!gCurrent) throw std::logic_error("no engine is running");
    return *gCurrent;
}

Engine* Engine::CurrentOrNull() {
    return gCurrent;
}

Engine::Engine(EngineOptions options) : options_(std::move(options)), resources_(options_.dataDir) {
    // A throw here leaves gCurrent on the engine already running, because the destructor of a
    // half-built object is not called. The pointer is set before the scene manager is made, so
    // code run from there can already use Current().
    if (gCurrent) throw std::logic_error("an engine is already running");
    gCurrent = this;
    scenes_ = std::make_unique<SceneManager>(*this);
    GlobalRandom().Seed(options_.seed);
}

Engine::~Engine() {
    // Every object goes, with its OnDisable/OnDestroy, while the systems still exist.
    for (GameObject* o : std::vector<GameObject*>(objects_))
        if (!o->IsDestroyed()) MarkDestroyed(*o), destroyObjects_.push_back(o);
    FlushDestroys();
    systems_.clear();
    gCurrent = nullptr;
}

PreferenceStore& Engine::prefs() {
    // Without a store set by the host, preferences live in memory. The same happens on the next
    // call after a null store has been set or swapped in.
    if (!prefs_) prefs_ = PreferenceStore::InMemory();
    return *prefs_;
}

void Engine::SetPrefs(std::unique_ptr<PreferenceStore> store) {
    prefs_ = std::move(store);
}

std::unique_ptr<PreferenceStore> Engine::SwapPrefs(std::unique_ptr<PreferenceStore> store) {
    // The caller receives the previous store, which is null when none was set and prefs() was
    // never called.
    std::swap(prefs_, store);
    return store;
}

// ---------------------------------------------------------------- objects

Scene* Engine::SceneForNewObjects() const {
    return &scenes_->ActiveScene();
}

GameObject& Engine::CreateObject(std::string name, GameObject* parent) {
    auto* o = new GameObject(*this, std::move(name));
    o->seq_ = NextSeq();
    // A child joins its parent's scene even when another scene is active, so both are unloaded
    // together.
    o->scene_ = parent ? parent->scene_ : SceneForNewObjects();
    objects_.push_back(o);
    if (parent) {
        o->transform_.SetParent(&parent->transform_, false);
    }
    return *o;
}

GameObject& Engine::Instantiate(const Template& tmpl, GameObject* parent) {
    // While the scope is open, Awake calls are queued. They run when it closes on return, so Awake
    // already sees the final parent and, in the overload below, the final position.
    BuildScope scope(*this);
    GameObject& root = tmpl.build(*this);
    if (parent) root.transform().SetParent(&parent->transform(), false);
    return root;
}

GameObject& Engine::Instantiate(const Template& tmpl, GameObject* parent, const Vec3& position,
                                const Quat& rotation) {
    BuildScope scope(*this);
    GameObject& root = tmpl.build(*this);
    if (parent) root.transform().SetParent(&parent->transform(), false);
    root.transform().SetPositionAndRotation(position, rotation);
    return root;
}

void Engine::DontDestroyOnLoad(GameObject& obj) {
    GameObject& root = obj.transform().Root().gameObject();
    std::vector<GameObject*> stack{&root};
    Scene* keep = &scenes_->PersistentScene();
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        // DestroySceneObjects selects roots by scene_, so this change is what lets the tree
        // outlive its scene. The whole tree moves, starting from the root of `obj`, because a
        // child would otherwise die with its parent.
        g->scene_ = keep;
        for (Transform* c : g->transform().Children()) stack.push_back(&c->gameObject());
    }
}

GameObject* Engine::Find(std::string_view nameOrPath) const {
    bool fromRoot = !nameOrPath.empty() && nameOrPath.front() == '/';
    if (fromRoot) nameOrPath.remove_prefix(1);
    size_t slash = nameOrPath.find('/');
    if (slash == std::string_view::npos) {
        for (GameObject* o : objects_)
            if (!o->IsDestroyed() && o->activeInHierarchy() && o->name() == nameOrPath &&
                (!fromRoot || !o->transform().Parent()))
                return o;
        return nullptr;
    }
    std::string_view head = nameOrPath.substr(0, slash);
    std::string_view rest = nameOrPath.substr(slash + 1);
    for (GameObject* o : objects_) {
        // An inactive head is accepted here, since only the object at the end of the path must be
        // active. For "/A/B/C" the head is "A", which must be a root, and "B/C" is looked up below
        // it; if that fails, the next object named "A" is tried.
        if (o->IsDestroyed() || o->name() != head) continue;
        if (fromRoot && o->transform().Parent()) continue;
        if (Transform* t = o->transform().Find(rest))
            if (t->gameObject().activeInHierarchy() && !t->gameObject().IsDestroyed())
                return &t->gameObject();
    }
    return nullptr;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
    for (GameObject* o : objects_)
        if (!o->IsDestroyed() && o->activeInHierarchy() && o->tag() == tag) return o;
    return nullptr;
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (GameObject* o : objects_)
        if (!o->IsDestroyed() && o->activeInHierarchy() && o->tag() == tag) out.push_back(o);
    return out;
}

std::vector<GameObject*> Engine::RootObjects() const {
    std::vector<GameObject*> out;
    for (GameObject* o : objects_)
        if (!o->IsDestroyed() && !o->transform().Parent()) out.push_back(o);
    return out;
}

Component* Engine::FindComponentByName(std::string_view name) const {
    for (GameObject* o : objects_) {
        if (o->IsDestroyed()) continue;
        if (Component* c = o->FindComponentByTypeName(name)) return c;
    }
    // Object names are tried after every type name has failed, so a component type wins over an
    // object of the same name, wherever the two are in the list.
    for (GameObject* o : objects_)
        if (!o->IsDestroyed() && o->name() == name && !o->Components().empty())
            return o->Components().front().get();
    return nullptr;
}

// ---------------------------------------------------------------- lifecycle

void Engine::InsertPhase(std::vector<Component*>& list, Component* c) {
    // Sorted by (execution order, creation); the common case appends.
    auto before = [](const Component* a, const Component* b) {
        if (a->executionOrder_ != b->executionOrder_)
            return a->executionOrder_ < b->executionOrder_;
        return a->seq_ < b->seq_;
    };
    // With equal orders the newer component has the higher seq_, so it goes at the end. A null
    // last slot can't be compared and takes the slower path.
    if (list.empty() || (list.back() && !before(c, list.back()))) {
        list.push_back(c);
        return;
    }
    // The comparison dereferences its arguments, so emptied slots must go before the search. A
    // component of order -10 added to a list of order 0 entries lands at the front.
    std::erase(list, nullptr);
    list.insert(std::upper_bound(list.begin(), list.end(), c, before), c);
}

void Engine::OnComponentAdded(Component& c) {
    if (c.phases_ & kPhaseUpdate) InsertPhase(updateList_, &c);
    if (c.phases_ & kPhaseFixedUpdate) InsertPhase(fixedList_, &c);
    if (c.phases_ & kPhaseLateUpdate) InsertPhase(lateList_, &c);
    if (!c.gameObject_->activeInHierarchy()) return;  // wakes when first activated
    if (Building())
        pendingAwake_.push_back(&c);
    else
        RunAwake(c);
}

void Engine::RunAwake(Component& c) {
    if (c.awoken_ || c.IsDestroyed()) return;
    // Set before the hook, so that activating the object from inside Awake can't run Awake a
    // second time.
    c.awoken_ = true;
    c.Awake();
    // Awake may have destroyed, disabled or deactivated its own component. OnEnable and Start then
    // wait for a later enable or activation.
    if (c.IsDestroyed() || !c.enabled_ || !c.gameObject_->activeInHierarchy()) return;
    c.enabledCalled_ = true;
    c.OnEnable();
    QueueStart(c);
}

void Engine::EndBuild() {
    if (--buildDepth_ > 0) return;
    // Awake (and OnEnable) of everything built, in creation order, before any Start.
    while (!pendingAwake_.empty()) {
        std::vector<Component*> batch;
        // Awake may build further templates, whose own EndBuild drains pendingAwake_. Working on a
        // swapped-out batch keeps that from disturbing this loop, and the outer loop picks up
        // whatever was added meanwhile. Components on inactive objects are dropped here and wake
        // through OnActiveChanged.
        batch.swap(pendingAwake_);
        for (Component* c : batch)
            if (c->gameObject_->activeInHierarchy()) RunAwake(*c);
    }
}

void Engine::QueueStart(Component& c) {
    if (c.started_ || c.startQueued_) return;
    c.startQueued_ = true;
    // Held as a Ref, since the component may be freed before the next RunStarts.
    pendingStart_.emplace_back(&c);
}

void Engine::RunStarts() {
    while (!pendingStart_.empty()) {
        std::vector<Ref<Component>> batch;
        batch.swap(pendingStart_);
        // Lower execution orders start first, and equal ones keep the order in which they were
        // queued. Dead references sort to the end, which keeps the comparison consistent without
        // reading them.
        std::stable_sort(batch.begin(), batch.end(),
                         [](const Ref<Component>& a, const Ref<Component>& b) {
                             Component* x = a.get();
                             Component* y = b.get();
                             if (!x || !y) return x && !y;
                             return x->executionOrder_ < y->executionOrder_;
                         });
        for (auto& r : batch) {
            Component* c = r.get();
            if (!c) continue;
            // Cleared even when Start is skipped below, so that the next OnEnable can queue the
            // component again.
            c->startQueued_ = false;
            if (c->started_ || !c->isActiveAndEnabled()) continue;
            c->started_ = true;
            c->Start();
        }
    }
}

void Engine::OnActiveChanged(GameObject& obj, bool nowActive) {
    // An index is used because a hook may add components to this same object, which would
    // invalidate iterators.
    for (size_t i = 0; i < obj.components_.size(); ++i) {
        Component& c = *obj.components_[i];
        if (c.IsDestroyed()) continue;
        if (nowActive) {
            if (!c.awoken_) {
                if (Building())
                    pendingAwake_.push_back(&c);
                else
                    RunAwake(c);
            } else if (c.enabled_ && !c.enabledCalled_) {
                c.enabledCalled_ = true;
                c.OnEnable();
                QueueStart(c);
            }
        } else {
            // Deactivating an object ends its sequences; disabling a component does not.
            sequences_.StopOwnedBy(&c);
            if (c.enabledCalled_) {
                c.enabledCalled_ = false;
                c.OnDisable();
            }
        }
        c.OnHierarchyActiveChanged(nowActive);
    }
}

void Engine::OnComponentEnabledChanged(Component& c, bool nowEnabled) {
    // A component that has not awoken needs nothing yet: RunAwake reads the enabled flag when its
    // turn comes.
    if (c.IsDestroyed() || !c.gameObject_->activeInHierarchy() || !c.awoken_) return;
    if (nowEnabled && !c.enabledCalled_) {
        c.enabledCalled_ = true;
        c.OnEnable();
        QueueStart(c);
    } else if (!nowEnabled && c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.OnDisable();
    }
}

// ---------------------------------------------------------------- destroy

void Engine::MarkDestroyed(Component& c) {
    if (c.destroyRequested_) return;
    c.destroyRequested_ = true;
    // Timed work stops at the moment of marking, so no sequence step or delayed call runs on the
    // component while it waits for the flush.
    sequences_.StopOwnedBy(&c);
    sequences_.CancelInvokesOf(&c);
    c.OnMarkedDestroyed();
}

void Engine::MarkDestroyed(GameObject& obj) {
    if (obj.destroyRequested_) return;
    obj.destroyRequested_ = true;
    for (auto& c : obj.components_) MarkDestroyed(*c);
    // Descendants are marked along with the object, so searches skip the whole tree at once. The
    // caller queues just the top object, and the flush walks down from there.
    for (Transform* child : obj.transform_.Children()) MarkDestroyed(child->gameObject());
}

void Engine::Destroy(GameObject& obj, float delaySeconds) {
    if (obj.IsDestroyed()) return;
    if (delaySeconds > 0) {
        // The deadline is in scaled game time, so a time scale of 0 holds it back. The object
        // stays fully alive until then, and the Ref turns null if something else destroys it
        // first.
        delayedDestroys_.push_back({time_.time + delaySeconds, Ref<GameObject>(obj), nullptr});
        return;
    }
    MarkDestroyed(obj);
    destroyObjects_.push_back(&obj);
}

void Engine::Destroy(Component& comp, float delaySeconds) {
    if (comp.IsDestroyed()) return;
    if (delaySeconds > 0) {
        delayedDestroys_.push_back({time_.time + delaySeconds, nullptr, Ref<Component>(comp)});
        return;
    }
    MarkDestroyed(comp);
    destroyComponents_.push_back(&comp);
}

void Engine::FlushDestroys() {
    for (auto it = delayedDestroys_.begin(); it != delayedDestroys_.end();) {
        // The small tolerance keeps rounding in the summed clock from delaying a due destroy by a
        // frame.
        if (time_.time + 1e-9 >= it->at) {
            if (GameObject* o = it->obj.get()) Destroy(*o);
            if (Component* c = it->comp.get()) Destroy(*c);
            it = delayedDestroys_.erase(it);
        } else {
            ++it;
        }
    }
    // OnDisable/OnDestroy may destroy more; run until nothing is left. Each hook runs once:
    // its flag is cleared before it runs (the component is freed at the end of this flush).
    auto runHooks = [&](Component& c) {
        if (c.enabledCalled_) {
            c.enabledCalled_ = false;
            c.OnDisable();
        }
        // A component that never awoke gets no OnDestroy, just as it got no Awake.
        if (c.awoken_) {
            c.awoken_ = false;
            c.OnDestroy();
        }
    };
    std::vector<GameObject*> deadObjects;
    std::vector<Component*> deadComponents;
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        std::vector<GameObject*> objs;
        // The queues are swapped out because the hooks below can add to them. Memory is kept until
        // all hooks have run, so a hook can still reach other objects dying in this flush.
        objs.swap(destroyObjects_);
        std::vector<Component*> comps;
        comps.swap(destroyComponents_);
        for (Component* c : comps) {
            runHooks(*c);
            deadComponents.push_back(c);
        }
        for (GameObject* o : objs) {
            std::vector<GameObject*> stack{o};
            while (!stack.empty()) {
                GameObject* g = stack.back();
                stack.pop_back();
                for (size_t i = 0; i < g->components_.size(); ++i) runHooks(*g->components_[i]);
                for (Transform* ch : g->transform_.Children()) stack.push_back(&ch->gameObject());
            }
            deadObjects.push_back(o);
        }
    }
    if (deadObjects.empty() && deadComponents.empty()) return;

    // Unlink every dead component from the phase lists in one pass, then free the memory.
    // Every component marked destroyed is dying in this flush (whatever marks one also queues
    // it or its object), and so is every component of a dying object, marked here.
    std::function<void(GameObject*)> collect = [&](GameObject* g) {
        for (auto& c : g->components_) c->destroyRequested_ = true;
        for (Transform* ch : g->transform_.Children()) collect(&ch->gameObject());
    };
    for (GameObject* o : deadObjects) collect(o);
    // Slots are emptied rather than erased, so the positions of the other entries don't shift
    // under a loop by index. RunPhase skips them and Frame compacts the lists later.
    for (auto* list : {&updateList_, &fixedList_, &lateList_})
        for (auto& p : *list)
            if (p && p->destroyRequested_) p = nullptr;
    phasesDirty_ = true;

    std::unordered_set<GameObject*> deleted;
    // This has to come before the objects are deleted, because it reads each component's object.
    // Erasing the unique_ptr frees the component.
    for (Component* c : deadComponents) {
        GameObject* g = c->gameObject_;
        if (g->IsDestroyed()) continue;  // goes with its object below
        std::erase_if(g->components_,
                      [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    }
    std::function<void(GameObject*)> deleteTree = [&](GameObject* g) {
        if (!deleted.insert(g).second) return;
        // The children are copied because each one detaches itself from this object's list as it
        // is deleted.
        for (Transform* ch : std::vector<Transform*>(g->transform_.Children()))
            deleteTree(&ch->gameObject());
        g->transform_.DetachFromParent();
        // Components are destroyed while their object still exists, so their destructors can still
        // reach it.
        g->components_.clear();
        delete g;
    };
    // A parent and its child may both have been queued. The child is then gone with the parent's
    // tree, and its pointer is compared here but not dereferenced.
    for (GameObject* o : deadObjects)
        if (!deleted.count(o)) deleteTree(o);
    std::erase_if(objects_, [&](GameObject* g) { return deleted.count(g) > 0; });
}

void Engine::DestroySceneObjects(Scene& scene) {
    // Roots are enough, as their children go with them. The flush follows at once, so the scene's
    // objects are gone when this returns.
    for (GameObject* o : objects_)
        if (o->scene_ == &scene && !o->transform_.Parent()) Destroy(*o);
    FlushDestroys();
}

void Engine::NotifySceneLoaded(Scene& scene) {
    for (auto& s : systems_) s->OnSceneLoaded(*this, scene);
}

void Engine::NotifySceneUnloading(Scene& scene) {
    for (auto& s : systems_) s->OnSceneUnloading(*this, scene);
}

void Engine::SetApplicationPaused(bool paused) {
    // The list is copied because a hook may create objects and so reallocate objects_. Inactive
    // objects and disabled components are told too.
    for (GameObject* o : std::vector<GameObject*>(objects_))
        for (size_t i = 0; i < o->components_.size(); ++i)
            if (!o->components_[i]->IsDestroyed()) o->components_[i]->OnApplicationPause(paused);
}

void Engine::NotifyApplicationQuit() {
    for (GameObject* o : std::vector<GameObject*>(objects_))
        for (size_t i = 0; i < o->components_.size(); ++i)
            if (!o->components_[i]->IsDestroyed()) o->components_[i]->OnApplicationQuit();
}

// ---------------------------------------------------------------- the frame

void Engine::RunPhase(std::vector<Component*>& list, void (Component::*hook)()) {
    // Index loop: components added during the phase land at the end and, not yet started,
    // are skipped until their Start has run.
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (!c || !c->started_ || !c->enabled_ || c->destroyRequested_ ||
            !c->gameObject_->activeInHierarchy_)
            continue;
        (c->*hook)();
    }
}

int Engine::FixedStepsFor(double& accumulator, float frameSeconds, float timeScale, float fixedDt,
                          int maxSteps) {
    if (!(fixedDt > 0)) return 0;
    accumulator += double(frameSeconds) * double(std::max(0.0f, timeScale));
    int steps = 0;
    // With a step of 0.02, a frame of 0.05 runs two steps and carries 0.01 over to the next frame.
    // The tolerance lets a sum that rounding left a hair short still count as a full step.
    while (accumulator + 1e-9 >= double(fixedDt) && steps < maxSteps) {
        accumulator -= double(fixedDt);
        ++steps;
    }
    // More than the cap: drop the backlog so a slow frame does not snowball.
    if (steps == maxSteps && accumulator >= double(fixedDt))
        accumulator = std::fmod(accumulator, double(fixedDt));
    // The tolerance above can take the last step slightly past zero.
    if (accumulator < 0) accumulator = 0;
    return steps;
}

void Engine::FixedStep() {
    time_.inFixedStep = true;
    // Code that reads deltaTime inside a fixed step gets the fixed length. Frame puts the scaled
    // frame time back once the steps are done.
    time_.deltaTime = time_.fixedDeltaTime;
    time_.fixedTime += time_.fixedDeltaTime;
    RunPhase(fixedList_, &Component::FixedUpdate);
    for (auto& s : systems_) s->OnFixedStep(*this, time_.fixedDeltaTime);
    sequences_.ResumeFixed();
    time_.inFixedStep = false;
}

// The frame, the same in both shells:
//  1. drain the main-thread queue (callbacks posted by outside services)
//  2. input (devices on the desktop, the scenario's inputs headless)
//  3. fixed steps: every FixedUpdate -> wheel colliders -> one physics step -> contacts
//  4. every Update
//  5. sequences and delayed calls resume, then tweens advance
//  6. every LateUpdate
//  7. deferred destroys, then a requested scene load
//  8. desktop only: draw, sound output, present
void Engine::Frame(float frameSeconds) {
    // A driver may call Frame itself, any number of times. inDriver_ sends those inner calls on to
    // the ordinary frame below instead of back into the driver.
    if (frameDriver_ && !inDriver_) {
        inDriver_ = true;
        FrameDriver driver = frameDriver_;  // the driver may replace itself
        driver(*this, frameSeconds);
        inDriver_ = false;
        return;
    }
    if (!std::isfinite(frameSeconds) || frameSeconds < 0) frameSeconds = 0;
    inFrame_ = true;
    ++time_.frameCount;
    time_.unscaledDeltaTime = frameSeconds;
    // At a time scale of 0 the game clock stands still and no time is added for fixed steps, yet
    // Update and LateUpdate still run, with a deltaTime of 0.
    float scale = std::max(0.0f, time_.timeScale);
    float scaledDt = frameSeconds * scale;
    time_.unscaledTime += frameSeconds;
    time_.time += scaledDt;
    // Set before any game code runs, so that sequences started from the queue, input or fixed
    // steps are timed from this frame and not the last.
    sequences_.SetClock({time_.time, time_.unscaledTime, time_.frameCount});

    mainQueue_.Drain();                          // 1
    for (auto& s : systems_) s->OnInput(*this);  // 2
    // Components waiting since the last frame, or added by the queue or input, get Start before
    // their first FixedUpdate.
    RunStarts();

    int steps = FixedStepsFor(time_.fixedAccumulator, frameSeconds, scale, time_.fixedDeltaTime,
                              time_.maxFixedStepsPerFrame);
    for (int i = 0; i < steps; ++i) FixedStep();  // 3
    time_.deltaTime = scaledDt;

    // Runs again for components added during the fixed steps, so they can take part in this
    // frame's Update.
    RunStarts();
    RunPhase(updateList_, &Component::Update);                                   // 4
    sequences_.ResumeFrame({time_.time, time_.unscaledTime, time_.frameCount});  // 5
    for (auto& s : systems_) s->OnAfterSequences(*this);
    RunPhase(lateList_, &Component::LateUpdate);  // 6

    FlushDestroys();  // 7
    scenes_->ProcessPendingLoad();
    // No phase is running at this point, so removing the emptied slots can't shift an index in
    // use.
    if (phasesDirty_) {
        for (auto* list : {&updateList_, &fixedList_, &lateList_}) std::erase(*list, nullptr);
        phasesDirty_ = false;
    }
    for (auto& s : systems_) s->OnEndOfFrame(*this);
    for (auto& s : systems_) s->OnRender(*this);  // 8
    input_.BeginFrame();  // this-frame key flags end with the frame that saw them
    inFrame_ = false;
}

}  // namespace sl
