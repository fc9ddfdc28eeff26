/*
 * Builds the two records that make up a girl's look and reads default outfits from JSON. A new
 * make-up record points all its painted layers at one blank sprite. An outfit record is a set of
 * slots that may be empty, and both style point methods skip the empty ones. The registered loader
 * fills such a record slot by slot: an entry names a catalogue and an index, and the catalogue is
 * loaded through the same resources while the outfit is being read.
 */
#include "game/state/CharacterLook.h"

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "game/stages/dressup/WardrobeAssets.h"

using engine::Log;

engine::SpritePtr CharacterMakeUpData::MakeBlankSprite() {
    auto texture = std::make_shared<engine::Texture>(128, 128, /*mipChain=*/false);
    texture->name = "BlankMakeUp";
    auto bytes = texture->MutableRawData();
    // Each step of 4 bytes is one pixel: three colour bytes at 255, then alpha 0.
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        bytes[i] = bytes[i + 1] = bytes[i + 2] = 255;
        bytes[i + 3] = 0;
    }
    texture->filterMode = engine::FilterMode::Point;
    texture->Apply(false);
    return engine::Sprite::Create(texture, {0, 0, 128, 128}, {0.5f, 0.5f});
}

CharacterMakeUpData::CharacterMakeUpData() {
    // One sprite serves all ten layers, but each record makes its own. Change a layer by pointing
    // it at another sprite: writing into the blank's texture would alter every layer that still
    // points to it.
    const engine::SpritePtr blank = MakeBlankSprite();
    for (engine::SpritePtr* s : {&leftEyeShadowSprite, &rightEyeShadowSprite, &leftEyeLinerSprite,
                                 &rightEyeLinerSprite, &leftBlushSprite, &rightBlushSprite,
                                 &leftMascaraOpenSprite, &leftMascaraClosedSprite,
                                 &rightMascaraOpenSprite, &rightMascaraClosedSprite})
        *s = blank;
}

// Sprite and prefab slots have different pointer types, so one braced list cannot hold both. The
// bag is a sprite but is declared last, and its separate line keeps the field order.
void CharacterDressUpData::RefreshStylePoints() {
    for (auto* s : {&earringsSprite, &neclessSprite, &sunglassesSprite, &tiaraSprite})
        if (*s) (*s)->RefreshStylePoints();
    for (auto* p : {&hairPrefab, &blousePrefab, &jacketPrefab, &dressPrefab, &pantsPrefab, &shoesPrefab,
                    &shirtPrefab, &skirtPrefab, &shortsPrefab, &socksPrefab})
        if (*p) (*p)->RefreshStylePoints();
    if (bagSprite) bagSprite->RefreshStylePoints();
}

// An empty slot adds nothing, so an empty outfit gives 0. Order does not matter to a sum, so the
// bag can join the other sprites here.
int CharacterDressUpData::TotalStylePoints() const {
    int sum = 0;
    for (const auto* s : {&earringsSprite, &neclessSprite, &sunglassesSprite, &tiaraSprite, &bagSprite})
        if (*s) sum += (*s)->StylePoints();
    for (const auto* p : {&hairPrefab, &blousePrefab, &jacketPrefab, &dressPrefab, &pantsPrefab,
                          &shoesPrefab, &shirtPrefab, &skirtPrefab, &shortsPrefab, &socksPrefab})
        if (*p) sum += (*p)->StylePoints();
    return sum;
}

namespace {

using nlohmann::json;

// {"catalogue": "Dresses", "index": 2} → that element of CharacterData/Dresses; null → none.
template <typename Catalogue, typename Ptr>
void ResolveEntry(engine::Resources& resources, const json& doc, const char* field, Ptr& slot,
                  std::string_view assetPath) {
    // Cleared first, so each early return below leaves the slot empty. A missing or null field
    // passes silently as nothing worn; a malformed entry, an unknown catalogue or a bad index logs
    // a warning.
    slot = nullptr;
    auto it = doc.find(field);
    if (it == doc.end() || it->is_null()) return;
    const std::string where = std::string(assetPath) + "." + field;
    if (!it->is_object() || !it->contains("catalogue") || !it->contains("index")) {
        Log::Warning("Bad item entry in " + where);
        return;
    }
    const std::string catalogueName = (*it)["catalogue"].get<std::string>();
    const int index = (*it)["index"].get<int>();
    auto catalogue = resources.Load<Catalogue>("CharacterData/" + catalogueName);
    if (!catalogue) {
        Log::Warning("No catalogue " + catalogueName + " for " + where);
        return;
    }
    // With three elements, index 2 is the last one accepted and 3 is refused. The sign is tested
    // before the index is cast to size_t below.
    if (index < 0 || index >= static_cast<int>(catalogue->elements.size())) {
        Log::Warning("Catalogue " + catalogueName + " has no entry " + std::to_string(index) + " (" + where + ")");
        return;
    }
    // The entry counts as empty when it wears nothing.
    if (catalogue->elements[static_cast<std::size_t>(index)]->item.IsNone()) return;
    slot = catalogue->elements[static_cast<std::size_t>(index)];
}

}  // namespace

void RegisterCharacterDataLoader(engine::Resources& resources) {
    // The lambda keeps a reference to the resources, which must outlive it. Catalogues are looked
    // up when an outfit is read, not at registration.
    resources.RegisterLoader<CharacterDressUpData>(
        {".json"}, [&resources](const std::filesystem::path& file, std::string_view path) {
            auto doc = wardrobe::ReadJsonAsset(file, "CharacterDressUpData");
            // The empty pointer is spelled out because both returns of the lambda must deduce the
            // same type.
            if (!doc) return std::shared_ptr<CharacterDressUpData>();
            auto data = std::make_shared<CharacterDressUpData>();
            using SC = DressUpItemSpriteCatalogue;
            using PC = DressUpItemPrefabCatalogue;
            ResolveEntry<SC>(resources, *doc, "earringsSprite", data->earringsSprite, path);
            ResolveEntry<SC>(resources, *doc, "neclessSprite", data->neclessSprite, path);
            ResolveEntry<SC>(resources, *doc, "sunglassesSprite", data->sunglassesSprite, path);
            ResolveEntry<SC>(resources, *doc, "tiaraSprite", data->tiaraSprite, path);
            ResolveEntry<PC>(resources, *doc, "hairPrefab", data->hairPrefab, path);
            ResolveEntry<PC>(resources, *doc, "blousePrefab", data->blousePrefab, path);
            ResolveEntry<PC>(resources, *doc, "jacketPrefab", data->jacketPrefab, path);
            ResolveEntry<PC>(resources, *doc, "dressPrefab", data->dressPrefab, path);
            ResolveEntry<PC>(resources, *doc, "pantsPrefab", data->pantsPrefab, path);
            ResolveEntry<PC>(resources, *doc, "shoesPrefab", data->shoesPrefab, path);
            ResolveEntry<PC>(resources, *doc, "shirtPrefab", data->shirtPrefab, path);
            ResolveEntry<PC>(resources, *doc, "skirtPrefab", data->skirtPrefab, path);
            ResolveEntry<PC>(resources, *doc, "shortsPrefab", data->shortsPrefab, path);
            ResolveEntry<PC>(resources, *doc, "socksPrefab", data->socksPrefab, path);
            ResolveEntry<SC>(resources, *doc, "bagSprite", data->bagSprite, path);
            return data;
        });
}
