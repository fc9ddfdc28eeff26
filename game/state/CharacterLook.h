#pragma once
// Each girl's look, carried from stage to stage in memory: a make-up record and an outfit
// record. Neither is ever stored.

#include <array>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Resources.h"
#include "game/stages/dressup/DressUpItems.h"

class CharacterMakeUpData {
public:
    // A new record: blue eyes and red lips mean "none chosen", black mascara, every painted
    // layer the record's own blank sprite, no shimmer.
    CharacterMakeUpData();

    engine::Color eyeColor{0, 0, 1, 1};
    engine::SpritePtr leftEyeShadowSprite, rightEyeShadowSprite;
    engine::SpritePtr leftEyeLinerSprite, rightEyeLinerSprite;
    engine::SpritePtr leftBlushSprite, rightBlushSprite;
    engine::SpritePtr leftMascaraOpenSprite, leftMascaraClosedSprite;
    engine::SpritePtr rightMascaraOpenSprite, rightMascaraClosedSprite;
    engine::Color leftMascaraColor{0, 0, 0, 1}, rightMascaraColor{0, 0, 0, 1};
    engine::Color upperLipColor{1, 0, 0, 1}, lowerLipColor{1, 0, 0, 1};
    std::array<bool, 6> shimmers{};

    // The 128 × 128 transparent white sprite a new record starts with.
    static engine::SpritePtr MakeBlankSprite();
};

class CharacterDressUpData {
public:
    DressUpItemSpritePtr earringsSprite;
    DressUpItemSpritePtr neclessSprite;
    DressUpItemSpritePtr sunglassesSprite;
    DressUpItemSpritePtr tiaraSprite;
    DressUpItemPrefabPtr hairPrefab;
    DressUpItemPrefabPtr blousePrefab;
    DressUpItemPrefabPtr jacketPrefab;
    DressUpItemPrefabPtr dressPrefab;
    DressUpItemPrefabPtr pantsPrefab;
    DressUpItemPrefabPtr shoesPrefab;
    DressUpItemPrefabPtr shirtPrefab;
    DressUpItemPrefabPtr skirtPrefab;
    DressUpItemPrefabPtr shortsPrefab;
    DressUpItemPrefabPtr socksPrefab;
    DressUpItemSpritePtr bagSprite;  // a bag or pom-poms

    // Asks every entry, in field order, to recompute its style points (asset authoring).
    void RefreshStylePoints();
    // Sum of the style points of what is worn.
    int TotalStylePoints() const;
};

// Default outfits are data assets of the same type ("HomeScreenCharacterData/<player>/<n>"),
// whose entries name catalogue items: {"dressPrefab": {"catalogue": "Dresses", "index": 2}}.
void RegisterCharacterDataLoader(engine::Resources& resources);
