/*
 * Reads named fields out of live objects by dotted path and turns the values into JSON. A path
 * starts at a root, which is a registered visit function, a component type or an object name, and
 * ReadField then walks it one segment at a time. Fields are found by running a source's whole
 * visit function with a visitor that keeps the wanted one; DumpFields uses the same mechanism to
 * keep them all. The registered roots live in one map shared by the FieldRoots functions and
 * ReadField.
 */
#include "platform/core/fields.h"

#include <charconv>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/core/engine.h"

namespace sl {

namespace {
// Built on first use, so a root can be registered during static initialisation whatever order the
// source files are initialised in.
std::map<std::string, FieldRoots::VisitFn>& Roots() {
    static std::map<std::string, FieldRoots::VisitFn> roots;
    return roots;
}

// A source can't be stopped midway, so this visitor sees every field and keeps the first match.
// `want` is only a view and must outlive the visit.
struct FindOne : FieldVisitor {
    std::string_view want;
    bool found = false;
    FieldValue value;
    void Visit(std::string_view name, const FieldValue& v) override {
        if (!found && name == want) {
            found = true;
            value = v;
        }
    }
};

std::string ObjectLabel(const Object* o) {
    if (!o) return "null";
    if (auto* go = dynamic_cast<const GameObject*>(o)) return go->name();
    if (auto* c = dynamic_cast<const Component*>(o)) return c->name() + " (" + c->TypeName() + ")";
    return "object";
}
}  // namespace

namespace FieldRoots {
// Registering a name again replaces its earlier function.
void Register(const std::string& name, VisitFn visit) {
    Roots()[name] = std::move(visit);
}
void Unregister(const std::string& name) {
    Roots().erase(name);
}
std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (auto& [k, v] : Roots()) out.push_back(k);
    return out;
}
bool Visit(const std::string& name, FieldVisitor& visitor) {
    auto it = Roots().find(name);
    if (it == Roots().end()) return false;
    it->second(visitor);
    return true;
}
}  // namespace FieldRoots

size_t ActionArgCount(const ActionArgs& args) {
    return args.size();
}

// The index is not checked here; ActionList::Add compares the argument count with the method's
// parameters before any conversion.
template <class T>
T ActionArg(const ActionArgs& args, size_t i) {
    return args[i].get<T>();
}
// The header only declares the template, so a parameter type absent from this list fails at link
// time.
template bool ActionArg<bool>(const ActionArgs&, size_t);
template int ActionArg<int>(const ActionArgs&, size_t);
template unsigned ActionArg<unsigned>(const ActionArgs&, size_t);
template long ActionArg<long>(const ActionArgs&, size_t);
template unsigned long ActionArg<unsigned long>(const ActionArgs&, size_t);
template long long ActionArg<long long>(const ActionArgs&, size_t);
template float ActionArg<float>(const ActionArgs&, size_t);
template double ActionArg<double>(const ActionArgs&, size_t);
template std::string ActionArg<std::string>(const ActionArgs&, size_t);

// Objects become a label rather than their fields, so references that form a cycle can't cause
// endless recursion. A Vec3 of 1, 2, 3 becomes [1,2,3], and a null reference becomes JSON null.
nlohmann::json FieldValueToJson(const FieldValue& v) {
    using J = nlohmann::json;
    return std::visit(
        [](const auto& x) -> J {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return nullptr;
            else if constexpr (std::is_same_v<T, Vec3>)
                return J::array({x.x, x.y, x.z});
            else if constexpr (std::is_same_v<T, Color>)
                return J::array({x.r, x.g, x.b, x.a});
            else if constexpr (std::is_same_v<T, std::vector<FieldValue>>) {
                J arr = J::array();
                for (auto& e : x) arr.push_back(FieldValueToJson(e));
                return arr;
            } else if constexpr (std::is_same_v<T, const Object*>)
                return x ? J(ObjectLabel(x)) : J(nullptr);
            else
                return J(x);
        },
        v);
}

nlohmann::json DumpFields(const std::function<void(FieldVisitor&)>& visit) {
    struct All : FieldVisitor {
        // Starts as an object so that a source with no fields gives {} and not null.
        nlohmann::json out = nlohmann::json::object();
        void Visit(std::string_view name, const FieldValue& v) override {
            out[std::string(name)] = FieldValueToJson(v);
        }
    } all;
    visit(all);
    return all.out;
}

// For "TheManager.items.2.speed", the root's visit yields the list `items`, "2" picks its third
// element, and `speed` is read from the object that element points to. Failures come back in
// `error`, with `found` left false.
FieldLookup ReadField(std::string_view path) {
    FieldLookup result;
    std::vector<std::string_view> parts;
    while (true) {
        size_t dot = path.find('.');
        parts.push_back(path.substr(0, dot));
        if (dot == std::string_view::npos) break;
        path = path.substr(dot + 1);
    }
    if (parts.empty() || parts[0].empty()) {
        result.error = "empty field path";
        return result;
    }

    std::function<void(FieldVisitor&)> visit;
    std::string rootName(parts[0]);
    auto& roots = Roots();
    // Registered roots win over components and objects of the same name, and they work without an
    // engine.
    if (auto it = roots.find(rootName); it != roots.end()) {
        visit = it->second;
    } else if (Engine* e = Engine::CurrentOrNull()) {
        // A component type first, else an object of that name.
        const FieldSource* src = nullptr;
        // The first match in creation order is taken, inactive objects included, whereas the Find
        // fallback sees active objects only.
        for (GameObject* o : e->AllObjects())
            if (!o->IsDestroyed())
                if (Component* c = o->FindComponentByTypeName(rootName)) {
                    src = c;
                    break;
                }
        if (!src) src = e->Find(rootName);
        if (!src) {
            result.error = "no field root, component or object named '" + rootName + "'";
            return result;
        }
        visit = [src](FieldVisitor& v) { src->VisitFields(v); };
    } else {
        result.error = "no field root named '" + rootName + "'";
        return result;
    }

    FieldValue current;
    std::string walked = rootName;
    for (size_t i = 1; i < parts.size(); ++i) {
        std::string_view seg = parts[i];
        if (i > 1) {
            // Step into the previous value.
            if (auto* list = std::get_if<std::vector<FieldValue>>(&current)) {
                // Indices count from zero; a segment that doesn't start with a digit, or is past
                // the end, is an error.
                size_t idx = 0;
                auto [p, ec] = std::from_chars(seg.data(), seg.data() + seg.size(), idx);
                if (ec != std::errc() || idx >= list->size()) {
                    result.error = walked + " has no element " + std::string(seg);
                    return result;
                }
                // The element lives inside `current`, so it is copied out before the assignment
                // destroys the list.
                FieldValue next = (*list)[idx];
                current = std::move(next);
                walked += "." + std::string(seg);
                continue;
            }
            auto* obj = std::get_if<const Object*>(&current);
            if (!obj) {
                result.error = walked + " is not an object";
                return result;
            }
            if (!*obj) {
                result.error = walked + " is null";
                return result;
            }
            // Object itself has no field interface, so the cast checks at run time whether this
            // one is also a FieldSource.
            auto* src = dynamic_cast<const FieldSource*>(*obj);
            if (!src) {
                result.error = walked + " has no fields";
                return result;
            }
            visit = [src](FieldVisitor& v) { src->VisitFields(v); };
        }
        FindOne f;
        f.want = seg;
        visit(f);
        if (!f.found) {
            result.error = walked + " has no field '" + std::string(seg) + "'";
            return result;
        }
        current = std::move(f.value);
        walked += "." + std::string(seg);
    }
    // A lone root never enters the loop, so there is no value to return.
    if (parts.size() == 1) {
        result.error = "'" + rootName + "' names a root, not a field";
        return result;
    }
    result.found = true;
    result.value = std::move(current);
    return result;
}

}  // namespace sl
