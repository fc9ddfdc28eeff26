/*
 * Keeps the set of texture properties a material accepts, chosen from its shader name, apart from
 * the textures assigned to them.
 */
#include "engine/render/Material.h"

#include "engine/core/Log.h"

namespace engine {

Material::Material(std::string shaderName) : shader_(std::move(shaderName)) {
    properties_.insert("_MainTex");
    if (shader_ == "Unlit/TransparentMasked") properties_.insert("_MaskTex");
}

void Material::RemoveProperty(const std::string& property) {
    properties_.erase(property);
    // The texture goes too; GetTexture doesn't check the property set and would still return it.
    textures_.erase(property);
}

void Material::SetTexture(const std::string& property, TexturePtr texture) {
    if (!HasProperty(property)) {
        Log::Warning("Material " + name + " doesn't have a texture property '" + property + "'");
        return;
    }
    textures_[property] = std::move(texture);
}

TexturePtr Material::GetTexture(const std::string& property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? nullptr : it->second;
}

}  // namespace engine
