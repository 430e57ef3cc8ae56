/*
 * Resolves a "Type.Action" text to a live component and runs the action, handing problems back as
 * text. The search climbs from the calling object to its root and only then asks the engine, so
 * the nearest match wins. ObjectPath climbs the same parent chain to name an object.
 */
#include "platform/ui/named_action.h"

#include <exception>
#include <vector>

#include "platform/core/engine.h"

namespace sl {

std::string ObjectPath(const GameObject& obj) {
    std::vector<const std::string*> names;
    for (const Transform* t = &obj.transform(); t; t = t->Parent())
        names.push_back(&t->gameObject().name());
    std::string out;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!out.empty()) out += '/';
        out += **it;
    }
    return out;
}

std::string CallNamedAction(GameObject& from, std::string_view reference) {
    size_t dot = reference.rfind('.');
    // The last dot splits, so "a.B.Run" means type "a.B" and action "Run". "Run", ".Run" and "B."
    // are refused.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == reference.size())
        return "\"" + std::string(reference) + "\" is not of the form Type.Action";
    std::string_view type = reference.substr(0, dot), action = reference.substr(dot + 1);
    Component* target = nullptr;
    for (Transform* t = &from.transform(); t && !target; t = t->Parent())
        target = t->gameObject().FindComponentByTypeName(type);
    if (!target) {
        // The type name is compared again, so a component found under some other name is not
        // called.
        if (Component* c = from.engine().FindComponentByName(type); c && c->TypeName() == type)
            target = c;
    }
    if (!target) return "no component " + std::string(type) + " for " + std::string(reference);
    try {
        if (!target->CallAction(action))
            return std::string(type) + " has no action " + std::string(action);
    } catch (const std::exception& e) {
        return std::string(reference) + ": " + e.what();
    }
    return {};
}

}  // namespace sl
