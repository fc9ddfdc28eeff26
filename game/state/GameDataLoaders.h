#pragma once

#include "engine/scene/Resources.h"

// Teaches the resources how to read every data asset of the game (catalogues, palettes, eye
// outlines, default outfits).
void RegisterGameDataLoaders(engine::Resources& resources);
