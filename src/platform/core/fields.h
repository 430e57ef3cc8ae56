#pragma once
// Field tables and action tables.
//
// A component lists its readable fields in VisitFields; scenarios, the state dump and the
// inspector read them by dotted name ("TheManager.vehicleController.speed"). A component lists
// the operations that may be called by name (world triggers, on-screen controls, scenarios) in
// DescribeActions; the table is built once per type.
//
// Only the JSON library's forward declarations are seen here: this header is in every
// component, and the whole library would more than double what each of them compiles. Code that
// builds or reads JSON values includes <nlohmann/json.hpp> (or platform/json/json.h) itself.
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/math_types.h"
#include "platform/core/object.h"

namespace sl {

class Component;

// A readable value. Object pointers let a dotted path continue into another component.
struct FieldValue;
using FieldList = std::vector<FieldValue>;
struct FieldValue : std::variant<std::monostate, bool, int64_t, double, std::string, Vec3, Color,
                                 FieldList, const Object*> {
    using variant::variant;
};

nlohmann::json FieldValueToJson(const FieldValue& v);

class FieldVisitor {
  public:
    virtual ~FieldVisitor() = default;
    virtual void Visit(std::string_view name, const FieldValue& value) = 0;

    void operator()(std::string_view name, bool v) { Visit(name, FieldValue(v)); }
    void operator()(std::string_view name, const char* v) {
        Visit(name, v ? FieldValue(std::string(v)) : FieldValue());
    }
    void operator()(std::string_view name, const std::string& v) { Visit(name, FieldValue(v)); }
    void operator()(std::string_view name, const Vec3& v) { Visit(name, FieldValue(v)); }
    void operator()(std::string_view name, const Color& v) { Visit(name, FieldValue(v)); }
    template <class T>
    void operator()(std::string_view name, const Ref<T>& r) {
        Visit(name, FieldValue(static_cast<const Object*>(r.get())));
    }
    template <class T>
    void operator()(std::string_view name, const std::vector<T>& list) {
        std::vector<FieldValue> out;
        out.reserve(list.size());
        for (const auto& e : list) out.push_back(ToValue(e));
        Visit(name, FieldValue(std::move(out)));
    }
    template <class T, size_t N>
    void operator()(std::string_view name, const T (&arr)[N]) {
        std::vector<FieldValue> out;
        for (size_t i = 0; i < N; ++i) out.push_back(ToValue(arr[i]));
        Visit(name, FieldValue(std::move(out)));
    }
    template <class T, class = std::enable_if_t<std::is_arithmetic_v<T> || std::is_enum_v<T>>>
    void operator()(std::string_view name, T v) {
        Visit(name, ToValue(v));
    }

    template <class T>
    static FieldValue ToValue(const T& v) {
        if constexpr (std::is_same_v<T, bool>)
            return FieldValue(v);
        else if constexpr (std::is_enum_v<T>)
            return FieldValue(int64_t(v));
        else if constexpr (std::is_integral_v<T>)
            return FieldValue(int64_t(v));
        else if constexpr (std::is_floating_point_v<T>)
            return FieldValue(double(v));
        else if constexpr (std::is_convertible_v<T, std::string>)
            return FieldValue(std::string(v));
        else if constexpr (std::is_same_v<T, Vec3> || std::is_same_v<T, Color>)
            return FieldValue(v);
        else
            return FieldValue();
    }
};

// Anything with readable fields: components, and static roots such as TheManager.
class FieldSource {
  public:
    virtual ~FieldSource() = default;
    virtual void VisitFields(FieldVisitor&) const {}
};

// Static roots of dotted paths ("TheManager"), registered by the game.
namespace FieldRoots {
using VisitFn = std::function<void(FieldVisitor&)>;
void Register(const std::string& name, VisitFn visit);
void Unregister(const std::string& name);
std::vector<std::string> Names();
bool Visit(const std::string& name, FieldVisitor& visitor);
}  // namespace FieldRoots

struct FieldLookup {
    bool found = false;
    FieldValue value;
    std::string error;  // says which segment of the path was missing
};

// Reads "Root.field.sub" where Root is a registered root, an object name or a component type.
FieldLookup ReadField(std::string_view dottedPath);
// Every field of a source, for dumps. Object references are written as their name.
nlohmann::json DumpFields(const std::function<void(FieldVisitor&)>& visit);

// ---- actions ----
using ActionArgs = std::vector<nlohmann::json>;

size_t ActionArgCount(const ActionArgs& args);
// Argument i as T, as the JSON library converts it (a wrong kind throws its type error). T is
// bool, an integer or floating-point type, or std::string; fields.cpp instantiates those.
template <class T>
T ActionArg(const ActionArgs& args, size_t i);

class ActionList {
  public:
    using Fn = std::function<void(Component&, const ActionArgs&)>;

    // Operation with no arguments (what on-screen controls and world triggers call).
    template <class T>
    ActionList& Add(std::string name, void (T::*method)()) {
        entries_[std::move(name)] = [method](Component& c, const ActionArgs&) {
            (static_cast<T&>(c).*method)();
        };
        return *this;
    }
    // Operation with arguments, converted from the JSON arguments of a scenario call.
    template <class T, class... A>
    ActionList& Add(std::string name, void (T::*method)(A...)) {
        std::string n = name;
        entries_[std::move(name)] = [method, n](Component& c, const ActionArgs& args) {
            size_t count = ActionArgCount(args);
            if (count != sizeof...(A))
                throw std::invalid_argument(n + " takes " + std::to_string(sizeof...(A)) +
                                            " argument(s), got " + std::to_string(count));
            CallWith<T, A...>(static_cast<T&>(c), method, args, std::index_sequence_for<A...>{});
        };
        return *this;
    }
    ActionList& AddFn(std::string name, Fn fn) {
        entries_[std::move(name)] = std::move(fn);
        return *this;
    }
    const Fn* Find(std::string_view name) const {
        auto it = entries_.find(std::string(name));
        return it == entries_.end() ? nullptr : &it->second;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (auto& [k, v] : entries_) out.push_back(k);
        return out;
    }

  private:
    template <class T, class... A, size_t... I>
    static void CallWith(T& obj, void (T::*method)(A...), const ActionArgs& args,
                         std::index_sequence<I...>) {
        (obj.*method)(ActionArg<std::decay_t<A>>(args, I)...);
    }
    std::map<std::string, Fn, std::less<>> entries_;
};

}  // namespace sl
