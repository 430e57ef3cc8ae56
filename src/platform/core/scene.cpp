/*
 * Keeps the build list, a table of named builder functions, and swaps the active scene for one
 * built from it. A load is either queued by name and carried out by ProcessPendingLoad, or done at
 * once by LoadSceneNow; both end in DoLoad, which tears the old scene down before the new builder
 * runs. The active and persistent scenes exist from construction on, so their accessors can return
 * references.
 */
#include "platform/core/scene.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace sl {

SceneManager::SceneManager(Engine& engine) : engine_(engine) {
    // Before any scene is loaded, objects live in an unnamed scene.
    active_ = std::make_unique<Scene>("", -1, nextHandle_++);
    active_->loaded_ = true;
    // Handles count up from 1: the unnamed scene has 1, this one 2, and the first loaded scene
    // gets 3.
    persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", -1, nextHandle_++);
    persistent_->loaded_ = true;
}

void SceneManager::Register(std::string name, int buildIndex, SceneBuilder builder) {
    // A clash on either key refuses the entry: with ("Game", 3) listed, ("Menu", 3) is logged and
    // dropped, so each lookup has at most one match.
    for (auto& e : entries_) {
        if (e.name == name || e.buildIndex == buildIndex) {
            Log::Error("scene '" + name + "' or build index " + std::to_string(buildIndex) +
                       " is already registered");
            return;
        }
    }
    entries_.push_back({std::move(name), buildIndex, std::move(builder)});
}

bool SceneManager::HasScene(std::string_view name) const {
    return FindEntry(name) != nullptr;
}

std::optional<int> SceneManager::IndexOf(std::string_view name) const {
    if (auto* e = FindEntry(name)) return e->buildIndex;
    return std::nullopt;
}

std::vector<std::string> SceneManager::Names() const {
    std::vector<std::string> out;
    for (auto& e : entries_) out.push_back(e.name);
    return out;
}

const SceneManager::Entry* SceneManager::FindEntry(std::string_view name) const {
    for (auto& e : entries_)
        if (e.name == name) return &e;
    return nullptr;
}

const SceneManager::Entry* SceneManager::FindEntry(int index) const {
    for (auto& e : entries_)
        if (e.buildIndex == index) return &e;
    return nullptr;
}

bool SceneManager::LoadScene(std::string_view name) {
    if (!FindEntry(name)) {
        Log::Error("cannot load scene '" + std::string(name) + "': it is not in the build list");
        return false;
    }
    // There is one slot, so a later request before the load runs replaces this one.
    pending_ = std::string(name);
    return true;
}

bool SceneManager::LoadScene(int buildIndex) {
    const Entry* e = FindEntry(buildIndex);
    if (!e) {
        Log::Error("cannot load scene " + std::to_string(buildIndex) +
                   ": no scene has that build index");
        return false;
    }
    pending_ = e->name;
    return true;
}

bool SceneManager::LoadSceneNow(std::string_view name) {
    const Entry* e = FindEntry(name);
    if (!e) {
        Log::Error("cannot load scene '" + std::string(name) + "': it is not in the build list");
        return false;
    }
    // Drop any queued request, or it would replace this scene at the end of the frame.
    pending_.reset();
    DoLoad(*e);
    return true;
}

void SceneManager::ProcessPendingLoad() {
    if (!pending_) return;
    std::string name = *pending_;
    // Cleared before loading, so that a LoadScene made by the builder or a callback stays queued
    // for the next call.
    pending_.reset();
    if (const Entry* e = FindEntry(name)) DoLoad(*e);
}

void SceneManager::DoLoad(const Entry& entry) {
    Entry e = entry;  // the builder may register scenes; keep our own copy
    engine_.NotifySceneUnloading(*active_);
    engine_.DestroySceneObjects(*active_);
    active_->loaded_ = false;
    retired_ = std::move(active_);
    // The new scene is already the active one while its builder runs, but reports isLoaded() false
    // until the builder returns. Loading the same entry again gives a new handle.
    active_ = std::make_unique<Scene>(e.name, e.buildIndex, nextHandle_++);
    try {
        {
            Engine::BuildScope scope(engine_);
            e.builder(engine_);
        }
        active_->loaded_ = true;
        retired_.reset();
        // What only the old scene used goes now that the new one holds what it needs.
        engine_.resources().UnloadUnused();
        engine_.NotifySceneLoaded(*active_);
        // Iterates over a copy, so a callback may add another; the added one is first called on
        // the next load.
        for (auto& fn : std::vector(loadedCallbacks_)) fn(*active_);
    } catch (const SceneLoadError&) {
        throw;  // a scene loaded from inside this one already said which
    } catch (const std::exception& error) {
        throw SceneLoadError("cannot load the scene \"" + e.name + "\": " + error.what());
    }
}

}  // namespace sl
