#pragma once
// A material: a shader name and named properties ("_Color", "_MainTex", "_Glossiness", ...).
// Non-finite colours and floats are refused (logged, the old value kept).
// Materials are shared: every renderer holding the same std::shared_ptr<Material> shows a
// change at once, which is how one paint material colours every car that uses it.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/math_types.h"
#include "platform/render/texture.h"

namespace sl {

class Material {
  public:
    explicit Material(std::string shaderName = "Standard", std::string name = {});

    std::string name;
    // The renderer understands "Standard", "Unlit", "Transparent", "SelfIllumin/Diffuse",
    // "Particles" and "Sky"; any other name draws as "Standard".
    std::string shader;
    int renderQueue = 2000;  // lower draws first; 3000 and above draw after opaque objects

    // The main colour ("_Color"), white until set.
    Color color() const { return GetColor("_Color"); }
    void SetColor(Color c) { SetColor("_Color", c); }
    std::shared_ptr<Texture2D> mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture2D> t) { SetTexture("_MainTex", std::move(t)); }

    // Missing colours read as white ("_Color") or clear black; missing floats as 0; missing
    // textures as null, so a material that was never painted still draws.
    void SetColor(std::string_view property, Color c);
    Color GetColor(std::string_view property) const;
    void SetFloat(std::string_view property, float v);
    float GetFloat(std::string_view property) const;
    void SetTexture(std::string_view property, std::shared_ptr<Texture2D> t);
    std::shared_ptr<Texture2D> GetTexture(std::string_view property) const;
    bool HasProperty(std::string_view property) const;
    // Cube textures ("_Cube": the reflection a paint shows); null clears one.
    void SetCubeTexture(std::string_view property, std::shared_ptr<CubeTexture> t);
    std::shared_ptr<CubeTexture> GetCubeTexture(std::string_view property) const;

    const std::map<std::string, Color, std::less<>>& Colors() const { return colors_; }
    const std::map<std::string, float, std::less<>>& Floats() const { return floats_; }
    const std::map<std::string, std::shared_ptr<Texture2D>, std::less<>>& Textures() const {
        return textures_;
    }
    // Copies every property (a per-renderer instance of a shared material).
    std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

  private:
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, std::shared_ptr<Texture2D>, std::less<>> textures_;
    std::map<std::string, std::shared_ptr<CubeTexture>, std::less<>> cubes_;
};

}  // namespace sl
