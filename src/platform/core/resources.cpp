/*
 * Serves loads from two maps that share lower-case path keys: entries held in memory by path and
 * type, and an index of the files on disk. A load tries the entries first, then asks the type's
 * loader to read a matching file and keeps the result as a new entry. The index is built on first
 * need and again after the folder changes or a rescan is asked for. UnloadUnused later drops or
 * resets entries that only the map still holds.
 */
#include "platform/core/resources.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "platform/core/log.h"

namespace sl {

// Backslashes are turned first so that the trimming catches them too: "\Cars\Red/" becomes
// "cars/red".
std::string LowerPath(std::string_view path) {
    std::string s(path);
    std::replace(s.begin(), s.end(), '\\', '/');
    while (!s.empty() && s.front() == '/') s.erase(s.begin());
    while (!s.empty() && s.back() == '/') s.pop_back();
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

static std::string LowerExt(const std::filesystem::path& p) {
    std::string e = p.extension().string();
    for (char& c : e) c = char(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

Resources::Resources(std::filesystem::path dataDir) : dataDir_(std::move(dataDir)) {}

void Resources::SetDataDir(std::filesystem::path dir) {
    dataDir_ = std::move(dir);
    indexed_ = false;
}

void Resources::Index() {
    if (indexed_) return;
    files_.clear();
    // Set before the folder is checked, so a missing folder gives an empty index and is not probed
    // again on each lookup.
    indexed_ = true;
    std::error_code ec;
    if (dataDir_.empty() || !std::filesystem::is_directory(dataDir_, ec)) return;
    for (auto it = std::filesystem::recursive_directory_iterator(dataDir_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        // The iterator's paths start with the folder as given, so the relative part is read
        // off the path itself (fs::relative resolves every link of both, per file).
        std::filesystem::path rel = it->path().lexically_relative(dataDir_);
        std::filesystem::path stem = rel;
        // Only the last extension goes: "Lamp.v2.png" is filed under "lamp.v2". Files differing
        // only in extension or letter case share one key.
        stem.replace_extension();
        files_[LowerPath(stem.generic_string())].push_back(it->path());
    }
    // Directory order is unspecified; sorting makes the first match in FindFile repeatable.
    for (auto& [k, v] : files_) std::sort(v.begin(), v.end());
}

std::optional<std::filesystem::path> Resources::FindFile(
    std::string_view path, const std::vector<std::string>& extensions) {
    Index();
    std::filesystem::path p{std::string(path)};
    std::string wantExt = LowerExt(p);
    std::vector<std::string> exts = extensions;
    std::string key;
    // A suffix counts as an extension only if the caller accepts it or gave no list. With
    // {".png"}, "car.PNG" looks up "car", while "lamp.v2" keeps its suffix and can find
    // "lamp.v2.png". The list must be in lower case with the dot, as LowerExt returns it.
    if (!wantExt.empty() &&
        (exts.empty() || std::find(exts.begin(), exts.end(), wantExt) != exts.end())) {
        p.replace_extension();
        exts = {wantExt};
    }
    key = LowerPath(p.generic_string());
    auto it = files_.find(key);
    if (it == files_.end()) return std::nullopt;
    for (const auto& f : it->second) {
        if (exts.empty()) return f;
        if (std::find(exts.begin(), exts.end(), LowerExt(f)) != exts.end()) return f;
    }
    return std::nullopt;
}

std::shared_ptr<void> Resources::LoadAny(std::type_index type, std::string_view path) {
    std::string key = LowerPath(path);
    auto reg = registered_.find(key);
    if (reg != registered_.end()) {
        auto e = reg->second.find(type);
        if (e != reg->second.end()) {
            if (e->second.make && !e->second.made) {
                // Marked before the call, so a maker that returns null is not run again at every
                // load.
                e->second.made = true;
                e->second.value = e->second.make();
            }
            return e->second.value;
        }
    }
    auto loader = loaders_.find(type);
    if (loader == loaders_.end()) return nullptr;
    auto file = FindFile(path, loader->second.extensions);
    if (!file) return nullptr;
    std::shared_ptr<void> value;
    try {
        value = loader->second.load(*file);
    } catch (const std::exception& e) {
        Log::Error("cannot load " + file->string() + ": " + e.what());
        return nullptr;
    }
    // Only a successful read is kept; after a null or an exception the next load tries the file
    // again.
    if (value) registered_[key][type] = Entry{std::string(path), value, {}, false, true};
    return value;
}

size_t Resources::UnloadUnused() {
    size_t released = 0;
    for (auto it = registered_.begin(); it != registered_.end();) {
        auto& types = it->second;
        for (auto e = types.begin(); e != types.end();) {
            Entry& entry = e->second;
            // A count of 1 means the map holds the only reference. An entry still held by another
            // one visited later in this pass stays until the next call.
            const bool unused = entry.value && entry.value.use_count() == 1;
            if (unused && entry.fromFile) {
                ++released;
                e = types.erase(e);
                continue;
            }
            if (unused && entry.make) {
                ++released;
                entry.value.reset();
                // Lets LoadAny run the maker again at the next request.
                entry.made = false;
            }
            ++e;
        }
        it = types.empty() ? registered_.erase(it) : std::next(it);
    }
    return released;
}

std::vector<std::string> Resources::ListAny(std::type_index type, std::string_view folder) {
    std::string prefix = LowerPath(folder);
    // The slash keeps "cars" from also matching "carsold/x"; an empty folder matches every key.
    if (!prefix.empty()) prefix += "/";
    // The set sorts the keys and merges a loaded file's entry with its index key when both are the
    // same.
    std::set<std::string> keys;
    for (auto& [k, types] : registered_)
        if (k.rfind(prefix, 0) == 0 && types.count(type)) keys.insert(k);
    auto loader = loaders_.find(type);
    if (loader != loaders_.end()) {
        Index();
        for (auto& [k, files] : files_) {
            if (k.rfind(prefix, 0) != 0) continue;
            for (auto& f : files) {
                auto& exts = loader->second.extensions;
                if (exts.empty() ||
                    std::find(exts.begin(), exts.end(), LowerExt(f)) != exts.end()) {
                    keys.insert(k);
                    break;
                }
            }
        }
    }
    return {keys.begin(), keys.end()};
}

std::vector<std::shared_ptr<void>> Resources::LoadAllAny(std::type_index type,
                                                         std::string_view folder) {
    std::vector<std::shared_ptr<void>> out;
    // ListAny returns its own copy of the keys, so LoadAny may add entries during the loop. Items
    // that load as null are left out, so the result can be shorter than the list.
    for (const auto& k : ListAny(type, folder))
        if (auto v = LoadAny(type, k)) out.push_back(v);
    return out;
}

}  // namespace sl
