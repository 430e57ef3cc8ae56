#pragma once
// Internal to the layout loader: the pieces shared by its source files.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/json/json.h"

namespace sl {

// Work that needs the whole tree: references from one widget to another by path.
using LayoutFixups = std::vector<std::function<void()>>;

// The object at `path` below `base`; a failure at `at` when there is none.
GameObject& ResolveLayoutPath(const JsonReader& at, GameObject& base, const std::string& path);
void ReadLayoutAnimator(const JsonReader& r, GameObject& obj, LayoutFixups& fix);
void ReadLayoutTweens(const JsonReader& list, GameObject& obj);

}  // namespace sl
