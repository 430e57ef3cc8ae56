#pragma once
// Resources by path: content registered in code (templates, procedural textures and clips) and
// files under the data folder read by a loader for their type. Paths match case-insensitively,
// without extension ("CarPrefabs/130_Car"); lists come back sorted by path.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/math_types.h"

namespace sl {

class Engine;
class GameObject;

// A factory that builds an object tree; instantiating the template runs it.
struct Template {
    std::string path;
    std::function<GameObject&(Engine&)> build;
};

std::string LowerPath(std::string_view path);

class Resources {
  public:
    explicit Resources(std::filesystem::path dataDir = {});

    const std::filesystem::path& dataDir() const { return dataDir_; }
    void SetDataDir(std::filesystem::path dir);

    template <class T>
    void Register(std::string_view path, std::shared_ptr<T> value) {
        std::shared_ptr<void> untyped = std::const_pointer_cast<std::remove_const_t<T>>(value);
        registered_[LowerPath(path)][typeid(T)] = Entry{std::string(path), std::move(untyped), {}};
    }
    // Content that is costly to make (a generated texture) and often never asked for: `make`
    // runs at the first load of the path, once, and its result is kept.
    template <class T>
    void RegisterLazy(std::string_view path, std::function<std::shared_ptr<T>()> make) {
        registered_[LowerPath(path)][typeid(T)] =
            Entry{std::string(path), nullptr, [make = std::move(make)]() -> std::shared_ptr<void> {
                      return std::const_pointer_cast<std::remove_const_t<T>>(make());
                  }};
    }
    template <class T>
    void RegisterLoader(std::vector<std::string> extensions,
                        std::function<std::shared_ptr<T>(const std::filesystem::path&)> loader) {
        loaders_[typeid(T)] = Loader{
            std::move(extensions),
            [loader](const std::filesystem::path& p) { return std::shared_ptr<void>(loader(p)); }};
    }

    // Null when nothing of that type is at the path.
    template <class T>
    std::shared_ptr<T> load(std::string_view path) {
        return std::static_pointer_cast<T>(LoadAny(typeid(T), path));
    }
    // Everything of that type under the folder (recursively), sorted by path.
    template <class T>
    std::vector<std::shared_ptr<T>> loadAll(std::string_view folder) {
        std::vector<std::shared_ptr<T>> out;
        for (auto& p : LoadAllAny(typeid(T), folder)) out.push_back(std::static_pointer_cast<T>(p));
        return out;
    }
    // Paths (as registered or as found on disk, without extension) of everything of that type.
    template <class T>
    std::vector<std::string> ListPaths(std::string_view folder) {
        return ListAny(typeid(T), folder);
    }

    // A file under the data folder, matched case-insensitively, with one of the extensions
    // (or exactly as given when the path has its own extension).
    std::optional<std::filesystem::path> FindFile(std::string_view path,
                                                  const std::vector<std::string>& extensions = {});
    void Rescan() { indexed_ = false; }

    // Lets go of what nothing else holds: files read by a loader (read again when next asked
    // for) and lazy entries once made (made again). Content registered ready-made stays, since
    // it cannot be made again. A scene load calls it once the new scene is built, so what the
    // old scene alone used is freed. Returns how many were released.
    size_t UnloadUnused();

  private:
    struct Entry {
        std::string path;
        std::shared_ptr<void> value;
        std::function<std::shared_ptr<void>()> make;  // a lazy entry's maker
        bool made = false;                            // `make` has run since the last release
        bool fromFile = false;                        // read by a loader
    };
    struct Loader {
        std::vector<std::string> extensions;
        std::function<std::shared_ptr<void>(const std::filesystem::path&)> load;
    };
    std::shared_ptr<void> LoadAny(std::type_index type, std::string_view path);
    std::vector<std::shared_ptr<void>> LoadAllAny(std::type_index type, std::string_view folder);
    std::vector<std::string> ListAny(std::type_index type, std::string_view folder);
    void Index();

    std::filesystem::path dataDir_;
    std::map<std::string, std::map<std::type_index, Entry>> registered_;
    std::map<std::type_index, Loader> loaders_;
    // lower-case relative path without extension -> files with that stem
    std::map<std::string, std::vector<std::filesystem::path>> files_;
    bool indexed_ = false;
};

}  // namespace sl
