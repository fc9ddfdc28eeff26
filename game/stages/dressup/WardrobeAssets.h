#pragma once
// Reading the wardrobe's data assets (JSON under assets/resources/): catalogues, palettes and
// eye outlines. Each file says what it is in its "type" field.

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Resources.h"
#include "game/stages/dressup/DressUpItems.h"

namespace wardrobe {

void RegisterWardrobeAssetLoaders(engine::Resources& resources);

// Helpers shared with the other data readers of the game.
std::shared_ptr<nlohmann::json> ReadJsonAsset(const std::filesystem::path& file, const char* expectedType);
engine::Color ParseColor(const nlohmann::json& value, const std::string& where);
ECategoryTier ParseTier(const nlohmann::json& value, const std::string& where);
EValueMultiplier ParseMultiplier(const nlohmann::json& value, const std::string& where);

}  // namespace wardrobe
