#include "platform/store/preference_store.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "platform/store/pref_text_forms.h"
#include "platform/store/store_backend.h"

namespace sl {

std::unique_ptr<PreferenceStore> PreferenceStore::OpenFile(const std::filesystem::path& file) {
    auto backend = detail::OpenSqliteBackend(file);
    auto entries = backend->LoadAll();
    return std::unique_ptr<PreferenceStore>(
        new PreferenceStore(std::move(backend), std::move(entries)));
}

std::unique_ptr<PreferenceStore> PreferenceStore::InMemory() {
    return std::unique_ptr<PreferenceStore>(new PreferenceStore(detail::MakeMemoryBackend(), {}));
}

std::filesystem::path PreferenceStore::DefaultPath() {
    // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored like an unset one.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "streetline" / "prefs.sqlite";
    const char* home = std::getenv("HOME");
    if (home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "streetline" / "prefs.sqlite";
    throw StoreError("cannot place the preference store: neither XDG_DATA_HOME nor HOME is set");
}

PreferenceStore::PreferenceStore(std::unique_ptr<detail::StoreBackend> backend,
                                 std::vector<PrefEntry> entries)
    : backend_(std::move(backend)) {
    for (auto& e : entries) {
        std::string key = e.key;
        mirror_.insert_or_assign(std::move(key), std::move(e));
    }
}

PreferenceStore::~PreferenceStore() = default;

const PrefEntry* PreferenceStore::Find(std::string_view key, PrefKind kind) const {
    auto it = mirror_.find(key);
    return it != mirror_.end() && it->second.kind == kind ? &it->second : nullptr;
}

namespace {
// The same kind and the same value, floats bit for bit (so -0 and NaN payloads count).
bool SameValue(const PrefEntry& a, const PrefEntry& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case PrefKind::Int:
            return a.intValue == b.intValue;
        case PrefKind::Float:
            return std::bit_cast<uint32_t>(a.floatValue) == std::bit_cast<uint32_t>(b.floatValue);
        case PrefKind::String:
            return a.stringValue == b.stringValue;
    }
    return false;
}
}  // namespace

void PreferenceStore::Commit(PrefEntry entry) {
    // Writing what the store already holds changes nothing, so it costs no transaction: the
    // game sets some values again and again (a parked car's dents on every quit).
    if (auto held = mirror_.find(entry.key);
        held != mirror_.end() && SameValue(held->second, entry))
        return;
    // Make room in the mirror first, so that after a successful commit nothing can fail any more;
    // a failed commit takes the room back and the mirror is as it was.
    auto [it, inserted] = mirror_.try_emplace(entry.key);
    try {
        backend_->Put(entry);
    } catch (...) {
        if (inserted) mirror_.erase(it);
        throw;
    }
    it->second = std::move(entry);
}

int32_t PreferenceStore::getInt(std::string_view key) const {
    return getInt(key, 0);
}

int32_t PreferenceStore::getInt(std::string_view key, int32_t def) const {
    const PrefEntry* e = Find(key, PrefKind::Int);
    return e ? e->intValue : def;
}

void PreferenceStore::setInt(std::string_view key, int32_t value) {
    PrefEntry e{std::string(key), PrefKind::Int, value, 0.0f, {}};
    Commit(std::move(e));
}

float PreferenceStore::getFloat(std::string_view key) const {
    const PrefEntry* e = Find(key, PrefKind::Float);
    return e ? e->floatValue : 0.0f;
}

void PreferenceStore::setFloat(std::string_view key, float value) {
    PrefEntry e{std::string(key), PrefKind::Float, 0, value, {}};
    Commit(std::move(e));
}

std::string PreferenceStore::getString(std::string_view key) const {
    const PrefEntry* e = Find(key, PrefKind::String);
    return e ? e->stringValue : std::string();
}

void PreferenceStore::setString(std::string_view key, std::string_view value) {
    PrefEntry e{std::string(key), PrefKind::String, 0, 0.0f, std::string(value)};
    Commit(std::move(e));
}

bool PreferenceStore::hasKey(std::string_view key) const {
    return mirror_.contains(key);
}

Color PreferenceStore::getColor(std::string_view key) const {
    const PrefEntry* e = Find(key, PrefKind::String);
    return e ? pref_text::DecodeColor(e->stringValue) : Color::Clear();
}

void PreferenceStore::setColor(std::string_view key, const Color& value) {
    setString(key, pref_text::EncodeColor(value));
}

std::vector<std::string> PreferenceStore::getStringArray(std::string_view key) const {
    const PrefEntry* e = Find(key, PrefKind::String);
    return e ? pref_text::DecodeStringList(e->stringValue) : std::vector<std::string>();
}

void PreferenceStore::setStringArray(std::string_view key, const std::vector<std::string>& values) {
    std::string text;
    try {
        text = pref_text::EncodeStringList(values);
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument("setStringArray(\"" + std::string(key) + "\"): " + e.what());
    }
    setString(key, text);
}

void PreferenceStore::deleteKey(std::string_view key) {
    auto it = mirror_.find(key);
    if (it == mirror_.end()) return;  // the mirror holds all there is, so disk has none either
    backend_->Erase(key);
    mirror_.erase(it);
}

std::vector<PrefEntry> PreferenceStore::Entries() const {
    std::vector<PrefEntry> out;
    out.reserve(mirror_.size());
    for (const auto& [key, entry] : mirror_) out.push_back(entry);
    return out;
}

}  // namespace sl
