/*
 * Registers the catalogue loaders and the outfit loader, whose files point into those catalogues.
 */
#include "game/state/GameDataLoaders.h"

#include "game/stages/dressup/WardrobeAssets.h"
#include "game/state/CharacterLook.h"

void RegisterGameDataLoaders(engine::Resources& resources) {
    wardrobe::RegisterWardrobeAssetLoaders(resources);
    RegisterCharacterDataLoader(resources);
}
