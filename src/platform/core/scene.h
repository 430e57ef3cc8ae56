#pragma once
// Scenes and the build list. A scene is built by a builder function in code; loading
// one replaces every object of the active scene except those kept across loads.
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sl {

class Engine;

class Scene {
  public:
    Scene(std::string name, int buildIndex, uint32_t handle)
        : name_(std::move(name)), buildIndex_(buildIndex), handle_(handle) {}
    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    uint32_t handle() const { return handle_; }
    bool isLoaded() const { return loaded_; }

  private:
    friend class SceneManager;
    friend class Engine;
    std::string name_;
    int buildIndex_;
    uint32_t handle_;
    bool loaded_ = false;
};

using SceneBuilder = std::function<void(Engine&)>;

// A scene could not be built: its content is broken (the message names the scene, and the file
// and field from the reader) or a component failed while it woke. The half-built scene is not
// fit to run, so this ends the run at the app's edge instead of aborting inside a frame.
class SceneLoadError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class SceneManager {
  public:
    explicit SceneManager(Engine& engine);

    // The build list. Indices need not be contiguous; names are unique.
    void Register(std::string name, int buildIndex, SceneBuilder builder);
    bool HasScene(std::string_view name) const;
    std::optional<int> IndexOf(std::string_view name) const;
    int SceneCountInBuildSettings() const { return int(entries_.size()); }
    std::vector<std::string> Names() const;

    // Requests a load; it happens at the end of the frame. Unknown names or indices are logged
    // and ignored (returns false).
    bool LoadScene(std::string_view name);
    bool LoadScene(int buildIndex);
    // Loads at once (start-up, tests).
    bool LoadSceneNow(std::string_view name);
    // Both loads throw SceneLoadError when the builder (or a component waking in it) throws.

    Scene& ActiveScene() { return *active_; }
    const std::string& ActiveSceneName() const { return active_->name(); }
    // The scene of objects kept across loads.
    Scene& PersistentScene() { return *persistent_; }
    bool LoadPending() const { return pending_.has_value(); }

    // Called after a scene is built and awake.
    void OnSceneLoaded(std::function<void(Scene&)> fn) {
        loadedCallbacks_.push_back(std::move(fn));
    }

    void ProcessPendingLoad();  // engine, end of frame

  private:
    struct Entry {
        std::string name;
        int buildIndex;
        SceneBuilder builder;
    };
    const Entry* FindEntry(std::string_view name) const;
    const Entry* FindEntry(int index) const;
    void DoLoad(const Entry& e);

    Engine& engine_;
    std::vector<Entry> entries_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> retired_;
    std::optional<std::string> pending_;
    uint32_t nextHandle_ = 1;
    std::vector<std::function<void(Scene&)>> loadedCallbacks_;
};

}  // namespace sl
