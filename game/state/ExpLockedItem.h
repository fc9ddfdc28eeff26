#pragma once

#include <string>

#include "engine/render/Sprite.h"
#include "game/stages/dressup/DressUpItems.h"

// A wardrobe item locked until a level.
class ExpLockedItem {
public:
    ExpLockedItem(std::string itmName, std::string scnName, int level, SpriteAsset image)
        : itemName(std::move(itmName)), sceneName(std::move(scnName)), unlockLevel(level), itemImage(std::move(image)) {}

    std::string itemName;   // catalogue name, "_", index; equals the item button's name
    std::string sceneName;  // the catalogue's label, shown by the level-up pop-up
    int unlockLevel;
    SpriteAsset itemImage;
};
