#pragma once
// The persistent key-value store: every saved value of the game (money, progression, settings,
// owned cars, challenge progress) is one entry here, addressed by a case-sensitive key.
//
// Entries are ints, floats or strings. Colours and string lists are string entries in the
// store's fixed text forms (pref_text_forms.h). Reads come from an in-memory mirror that is
// loaded once at open; every set or delete is committed to the backend before it returns, so a
// killed process loses nothing it wrote. When a commit fails the mirror is left as it was, so
// memory and disk never disagree.
//
// A missing key, or an entry of another kind than the one asked for, reads as the asked kind's
// default: 0, 0.0f, "", (0, 0, 0, 0) or an empty list.
//
// Main thread only; nothing here is locked.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math_types.h"

namespace sl {

// The store's file cannot be opened, is not a store, is corrupt, or a change cannot be saved.
// The message names the file and the cause (and the key, for a failed save).
class StoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The numbers are the on-disk `kind` column; do not renumber.
enum class PrefKind : int { Int = 0, Float = 1, String = 2 };

// One entry; only the value field of its kind is meaningful, the others hold their defaults.
struct PrefEntry {
    std::string key;
    PrefKind kind = PrefKind::Int;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
};

namespace detail {
class StoreBackend;
}

class PreferenceStore {
  public:
    // Opens the SQLite store at `file`, creating its folders and the database when missing.
    // Throws StoreError when the file cannot be opened for writing, is not a database, is
    // corrupt or has another table layout; such a file is left exactly as it was.
    static std::unique_ptr<PreferenceStore> OpenFile(const std::filesystem::path& file);
    // A store that lives only as long as the object (tests, tools).
    static std::unique_ptr<PreferenceStore> InMemory();
    // $XDG_DATA_HOME/streetline/prefs.sqlite, else $HOME/.local/share/streetline/prefs.sqlite.
    static std::filesystem::path DefaultPath();

    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    int32_t getInt(std::string_view key) const;
    // `def` when the key is missing or holds another kind.
    int32_t getInt(std::string_view key, int32_t def) const;
    void setInt(std::string_view key, int32_t value);

    float getFloat(std::string_view key) const;
    void setFloat(std::string_view key, float value);  // bit-exact, NaN and -0 included

    std::string getString(std::string_view key) const;
    void setString(std::string_view key, std::string_view value);

    bool hasKey(std::string_view key) const;

    Color getColor(std::string_view key) const;
    void setColor(std::string_view key, const Color& value);

    std::vector<std::string> getStringArray(std::string_view key) const;
    // Throws std::invalid_argument naming the key when a string has more than 255 characters
    // (its length must fit in one byte); nothing is written then.
    void setStringArray(std::string_view key, const std::vector<std::string>& values);

    // Removes the entry; a missing key is not an error.
    void deleteKey(std::string_view key);

    // Every entry, sorted by key (byte order).
    std::vector<PrefEntry> Entries() const;

  private:
    PreferenceStore(std::unique_ptr<detail::StoreBackend> backend, std::vector<PrefEntry> entries);
    const PrefEntry* Find(std::string_view key, PrefKind kind) const;
    void Commit(PrefEntry entry);

    std::unique_ptr<detail::StoreBackend> backend_;
    std::map<std::string, PrefEntry, std::less<>> mirror_;
};

}  // namespace sl
