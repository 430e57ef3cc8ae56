#pragma once
// The engine context: objects, components, time, the frame loop, scenes, resources, the store,
// and the systems that platform modules (physics, tweens, UI, audio) plug into the frame.
//
// One Engine exists at a time; Engine::Current() reaches it from code that has no component at
// hand (the static game state, for example).
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/main_thread_queue.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/sequence.h"
#include "platform/core/time.h"
#include "platform/input/controls.h"
#include "platform/input/input.h"

namespace sl {

class PreferenceStore;
class Random;

// A platform module that takes part in the frame. Hooks run in the order systems were added.
class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    virtual void OnInput(Engine&) {}                    // frame step 2
    virtual void OnFixedStep(Engine&, float /*dt*/) {}  // after every FixedUpdate of a step
    virtual void OnAfterSequences(Engine&) {}           // frame step 5 (tweens)
    virtual void OnEndOfFrame(Engine&) {}               // after destroys and scene loads
    virtual void OnRender(Engine&) {}                   // desktop: draw and present
    virtual void OnSceneUnloading(Engine&, Scene&) {}
    virtual void OnSceneLoaded(Engine&, Scene&) {}
};

struct EngineOptions {
    std::filesystem::path dataDir;  // assets/
    uint64_t seed = 1;
};

class Engine {
  public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static Engine* CurrentOrNull();

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    SceneManager& scenes() { return *scenes_; }
    Resources& resources() { return resources_; }
    MainThreadQueue& mainQueue() { return mainQueue_; }
    Controls& controls() { return controls_; }
    InputState& input() { return input_; }
    SequenceScheduler& sequences() { return sequences_; }
    PreferenceStore& prefs();
    void SetPrefs(std::unique_ptr<PreferenceStore> store);
    // Puts `store` in place and hands back the one it replaces (a replay's playback runs on a
    // copy of the recorded save and gives the player's back afterwards).
    std::unique_ptr<PreferenceStore> SwapPrefs(std::unique_ptr<PreferenceStore> store);
    // Inside Frame (false between frames, where scripts act).
    bool InFrame() const { return inFrame_; }
    bool HasPrefs() const { return bool(prefs_); }

    // ---- objects ----
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    GameObject& Instantiate(const Template& tmpl, GameObject* parent = nullptr);
    GameObject& Instantiate(const Template& tmpl, GameObject* parent, const Vec3& position,
                            const Quat& rotation);
    // Deferred to the end of the frame (or after `delaySeconds` of game time).
    void Destroy(GameObject& obj, float delaySeconds = 0);
    void Destroy(Component& comp, float delaySeconds = 0);
    void DontDestroyOnLoad(GameObject& obj);

    // By name, or by path "A/B/C" from a root. Active objects only: a hidden object is not found.
    GameObject* Find(std::string_view nameOrPath) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    std::vector<GameObject*> RootObjects() const;
    const std::vector<GameObject*>& AllObjects() const { return objects_; }
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    // A component by its type name, or the first component of an object of that name.
    Component* FindComponentByName(std::string_view typeOrObjectName) const;

    // While a build scope is open, Awake is held back; closing the outermost scope runs every
    // held Awake (creation order), then OnEnable. Scene builders and Instantiate use it so that
    // a whole tree exists before any of it wakes.
    class BuildScope {
      public:
        explicit BuildScope(Engine& e) : e_(e) { ++e_.buildDepth_; }
        ~BuildScope() { e_.EndBuild(); }
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

      private:
        Engine& e_;
    };

    // ---- the frame ----
    // One whole frame of `frameSeconds` real time (see docs/frame.md for the order).
    void Frame(float frameSeconds);
    // Hands the shell's frames to a driver instead: each Frame call gives it the measured time,
    // and the driver runs as many frames of its own choosing as it wants (a replay viewer runs
    // recorded frames, none while paused). Frames the driver runs are ordinary frames.
    using FrameDriver = std::function<void(Engine&, float)>;
    void SetFrameDriver(FrameDriver driver) { frameDriver_ = std::move(driver); }
    // One frame of the driver's own choosing (Frame itself would hand it back to the driver).
    void DrivenFrame(float frameSeconds) {
        const bool was = inDriver_;
        inDriver_ = true;
        Frame(frameSeconds);
        inDriver_ = was;
    }
    // Fixed steps this frame would take for a given frame time (no side effects).
    static int FixedStepsFor(double& accumulator, float frameSeconds, float timeScale,
                             float fixedDt, int maxSteps);

    void Quit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }
    void SetApplicationPaused(bool paused);
    void NotifyApplicationQuit();

    // ---- systems ----
    template <class T, class... Args>
    T& AddSystem(Args&&... args) {
        auto s = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *s;
        systemsByType_[typeid(T)] = s.get();
        systems_.push_back(std::move(s));
        return ref;
    }
    template <class T>
    T* GetSystem() const {
        auto it = systemsByType_.find(typeid(T));
        return it == systemsByType_.end() ? nullptr : static_cast<T*>(it->second);
    }

    // ---- used by GameObject / Component / SceneManager ----
    void OnComponentAdded(Component& c);
    void OnActiveChanged(GameObject& obj, bool nowActive);
    void OnComponentEnabledChanged(Component& c, bool nowEnabled);
    void QueueStart(Component& c);
    void DestroySceneObjects(Scene& scene);
    void NotifySceneLoaded(Scene& scene);
    void NotifySceneUnloading(Scene& scene);
    bool Building() const { return buildDepth_ > 0; }
    Scene* SceneForNewObjects() const;
    uint64_t NextSeq() { return ++seq_; }

  private:
    void EndBuild();
    void RunAwake(Component& c);
    void RunStarts();
    void RunPhase(std::vector<Component*>& list, void (Component::*hook)());
    void FixedStep();
    void FlushDestroys();
    void MarkDestroyed(GameObject& obj);
    void MarkDestroyed(Component& c);
    void InsertPhase(std::vector<Component*>& list, Component* c);

    EngineOptions options_;
    Time time_;
    Resources resources_;
    MainThreadQueue mainQueue_;
    Controls controls_;
    InputState input_;
    SequenceScheduler sequences_;
    std::unique_ptr<PreferenceStore> prefs_;
    std::unique_ptr<SceneManager> scenes_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    std::unordered_map<std::type_index, EngineSystem*> systemsByType_;

    std::vector<GameObject*> objects_;  // creation order; owned (deleted in FlushDestroys)
    std::vector<Component*> updateList_, fixedList_, lateList_;
    bool phasesDirty_ = false;
    std::vector<Component*> pendingAwake_;
    std::vector<Ref<Component>> pendingStart_;
    std::vector<GameObject*> destroyObjects_;
    std::vector<Component*> destroyComponents_;
    struct DelayedDestroy {
        double at;
        Ref<GameObject> obj;
        Ref<Component> comp;
    };
    std::vector<DelayedDestroy> delayedDestroys_;
    int buildDepth_ = 0;
    uint64_t seq_ = 0;
    bool quitRequested_ = false;
    bool inFrame_ = false;
    FrameDriver frameDriver_;
    bool inDriver_ = false;
};

template <class T>
T* Engine::FindObjectOfType(bool includeInactive) const {
    for (GameObject* o : objects_) {
        if (o->IsDestroyed() || (!includeInactive && !o->activeInHierarchy())) continue;
        if (T* c = o->GetComponent<T>()) return c;
    }
    return nullptr;
}

template <class T>
std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (GameObject* o : objects_) {
        if (o->IsDestroyed() || (!includeInactive && !o->activeInHierarchy())) continue;
        for (T* c : o->GetComponents<T>()) out.push_back(c);
    }
    return out;
}

}  // namespace sl
