#pragma once
// A material names its shader and holds named texture properties ("_MainTex", "_MaskTex") and a
// colour. The shader decides which properties exist.

#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

class Material {
public:
    // Known shaders: "Sprites/Default" (main texture × colour), "Unlit/Transparent",
    // "Unlit/TransparentMasked" (main texture × mask alpha); any other name gets "_MainTex".
    explicit Material(std::string shaderName = "Sprites/Default");

    std::string name;
    const std::string& ShaderName() const { return shader_; }
    Color color = Color::White();

    bool HasProperty(const std::string& property) const { return properties_.count(property) > 0; }
    void DeclareProperty(const std::string& property) { properties_.insert(property); }
    void RemoveProperty(const std::string& property);
    // Setting a property the shader lacks is logged and ignored.
    void SetTexture(const std::string& property, TexturePtr texture);
    TexturePtr GetTexture(const std::string& property) const;
    TexturePtr MainTexture() const { return GetTexture("_MainTex"); }

private:
    std::string shader_;
    std::set<std::string> properties_;
    std::map<std::string, TexturePtr> textures_;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace engine
