/*
 * Derives each item's style points from its tier and kind, one item at a time or across a
 * catalogue, and answers whether an item has a given style.
 */
#include "game/stages/dressup/DressUpItems.h"

#include <algorithm>

#include "engine/core/Log.h"

bool DressUpItemBase::HasStyle(int styleIndex) const {
    return std::any_of(styles.begin(), styles.end(),
                       [&](EItemStyles s) { return static_cast<int>(s) == styleIndex; });
}

void DressUpItemPrefab::RefreshStylePoints() {
    // Mid with Video gives 10 * 5 = 50; None on either side gives 0.
    stylePoints = ComputeStylePoints(categoryTier, valueMultiplier);
    engine::Log::Info("StylePoints refreshed " + std::to_string(stylePoints));
}

void DressUpItemSprite::RefreshStylePoints() {
    stylePoints = ComputeStylePoints(categoryTier, valueMultiplier);
}

void DressUpItemObject::RefreshStylePoints() {
    stylePoints = ComputeStylePoints(categoryTier, valueMultiplier);
}

void DressUpItemPrefabCatalogue::RefreshStylePoints() {
    // Empty slots are skipped.
    for (auto& e : elements)
        if (e) e->RefreshStylePoints();
}

void DressUpItemSpriteCatalogue::RefreshStylePoints() {
    for (auto& e : elements)
        if (e) e->RefreshStylePoints();
}

void DressUpItemObjectCatalogue::RefreshStylePoints() {
    for (auto& e : elements)
        if (e) e->RefreshStylePoints();
}

// Taken once, so later reordering of the siblings isn't reflected.
void IndexOfItem::Awake() { indexOfItem = Owner().SiblingIndex(); }
