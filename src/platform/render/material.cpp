/*
 * Keeps a material's properties in four maps, one per kind, so the same name may hold a colour, a
 * float and a texture at once. The maps compare with std::less<>, so a std::string_view is looked
 * up directly and a std::string key is built only when a name is first stored. Getters never
 * insert: a missing name yields a default and leaves the maps as they were.
 */
#include "platform/render/material.h"

#include <cmath>
#include "platform/core/log.h"

namespace sl {

Material::Material(std::string shaderName, std::string name_)
    : name(std::move(name_)), shader(std::move(shaderName)) {}

void Material::SetColor(std::string_view property, Color c) {
    // Alpha is checked too; one bad channel rejects the whole colour, so no half-updated value is
    // stored.
    if (!std::isfinite(c.r) || !std::isfinite(c.g) || !std::isfinite(c.b) || !std::isfinite(c.a)) {
        // A NaN colour would poison every renderer sharing this material: keep the old one.
        Log::Error("material '" + name + "': colour " + std::string(property) +
                   " is not finite; ignored");
        return;
    }
    auto it = colors_.find(property);
    if (it == colors_.end())
        colors_.emplace(std::string(property), c);
    else
        it->second = c;
}

Color Material::GetColor(std::string_view property) const {
    auto it = colors_.find(property);
    if (it != colors_.end()) return it->second;
    return property == "_Color" ? Color::White() : Color::Clear();
}

void Material::SetFloat(std::string_view property, float v) {
    if (!std::isfinite(v)) {
        Log::Error("material '" + name + "': float " + std::string(property) +
                   " is not finite; ignored");
        return;
    }
    auto it = floats_.find(property);
    if (it == floats_.end())
        floats_.emplace(std::string(property), v);
    else
        it->second = v;
}

float Material::GetFloat(std::string_view property) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? 0.0f : it->second;
}

// A null texture is stored like any other, so the name stays in the map and HasProperty still
// reports it. SetCubeTexture erases the entry instead.
void Material::SetTexture(std::string_view property, std::shared_ptr<Texture2D> t) {
    auto it = textures_.find(property);
    if (it == textures_.end())
        textures_.emplace(std::string(property), std::move(t));
    else
        it->second = std::move(t);
}

std::shared_ptr<Texture2D> Material::GetTexture(std::string_view property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? nullptr : it->second;
}

// Looks at stored entries, not defaults: "_Color" is reported absent until set, although GetColor
// already answers white for it.
bool Material::HasProperty(std::string_view property) const {
    return colors_.count(property) || floats_.count(property) || textures_.count(property) ||
           cubes_.count(property);
}

void Material::SetCubeTexture(std::string_view property, std::shared_ptr<CubeTexture> t) {
    auto it = cubes_.find(property);
    if (!t) {
        // Clearing a name that was never set does nothing.
        if (it != cubes_.end()) cubes_.erase(it);
    } else if (it == cubes_.end()) {
        cubes_.emplace(std::string(property), std::move(t));
    } else {
        it->second = std::move(t);
    }
}

std::shared_ptr<CubeTexture> Material::GetCubeTexture(std::string_view property) const {
    auto it = cubes_.find(property);
    return it == cubes_.end() ? nullptr : it->second;
}

}  // namespace sl
