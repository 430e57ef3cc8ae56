#pragma once
// Where a PreferenceStore keeps its entries. Internal to platform/store: the store owns the
// mirror and the rules; a backend only loads everything once and then saves single changes.
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/store/preference_store.h"

namespace sl::detail {

class StoreBackend {
  public:
    virtual ~StoreBackend() = default;
    // Every entry as it was at open; called once, right after the backend is made. A backend
    // checks its entries while it opens and throws StoreError there when one is unusable.
    virtual std::vector<PrefEntry> LoadAll() = 0;
    // Inserts or replaces one entry. Returns only once the change is committed; throws
    // StoreError naming the key when it cannot be.
    virtual void Put(const PrefEntry& entry) = 0;
    // Removes one entry, committed like Put.
    virtual void Erase(std::string_view key) = 0;
};

// The SQLite database at `file` (see sqlite_backend.cpp for the layout).
std::unique_ptr<StoreBackend> OpenSqliteBackend(const std::filesystem::path& file);
// Nothing outside the store's own mirror.
std::unique_ptr<StoreBackend> MakeMemoryBackend();

}  // namespace sl::detail
