#pragma once
// UI layouts as data: a JSON file under assets/ui/ describes a widget tree (see
// assets/ui/README.md for the format). Loading builds the objects and their widgets; the scene
// builder then binds the widgets its components need by path:
//
//     GameObject& ui = LoadUiLayout(engine, "garage");
//     BindWidget(ui, "TopBar/CashLabel", manager.cashText);
//
// Content is checked where it enters: a wrong key, type or path throws JsonError (or
// UiBindError), naming the layout file and what was wrong.
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/core/engine.h"
#include "platform/json/json.h"
#include "platform/ui/named_action.h"

namespace sl {

class UiBindError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Remembers which file a widget tree came from, for binding errors.
class UiLayoutSource : public Component {
  public:
    std::string file;
};

// Builds a layout document (its root widget and everything below) under `parent`.
GameObject& BuildUiLayout(Engine& engine, const JsonReader& layout, GameObject* parent = nullptr);
// Loads "ui/<name>.json" from the data folder ("garage" or "ui/garage" or "ui/garage.json").
GameObject& LoadUiLayout(Engine& engine, std::string_view name, GameObject* parent = nullptr);

namespace ui_detail {
std::string LayoutFileOf(const GameObject& obj);
}  // namespace ui_detail

// The object at `path` below `root` (inactive ones included).
inline GameObject& FindWidgetObject(GameObject& root, std::string_view path) {
    Transform* t = path.empty() ? &root.transform() : root.transform().Find(path);
    if (!t)
        throw UiBindError(ui_detail::LayoutFileOf(root) + ": no widget \"" + std::string(path) +
                          "\" under " + ObjectPath(root));
    return t->gameObject();
}

// Sets `field` to the T on the object at `path` below `root`; throws UiBindError naming the
// layout file and the path when the object or its T is missing.
template <class T>
T& BindWidget(GameObject& root, std::string_view path, Ref<T>& field) {
    GameObject& obj = FindWidgetObject(root, path);
    T* c = nullptr;
    if constexpr (std::is_same_v<T, GameObject>)
        c = &obj;
    else
        c = obj.GetComponent<T>();
    if (!c)
        throw UiBindError(ui_detail::LayoutFileOf(root) + ": widget \"" + std::string(path) +
                          "\" has no " + InternTypeName(typeid(T)));
    field = c;
    return *c;
}

}  // namespace sl
