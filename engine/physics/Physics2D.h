#pragma once
// Point and circle queries against the enabled 2D colliders of the loaded scenes (triggers
// included; colliders of a body with `simulated` off are left out). Several results come
// nearest the camera first (lowest world z), then oldest collider first.

#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Collider2D;

class Physics2D {
public:
    static constexpr int kAllLayers = ~0;

    static Collider2D* OverlapPoint(Vec2 point, int layerMask = kAllLayers);
    static std::vector<Collider2D*> OverlapPointAll(Vec2 point, int layerMask = kAllLayers);
    static Collider2D* OverlapCircle(Vec2 center, float radius, int layerMask = kAllLayers);
    static std::vector<Collider2D*> OverlapCircleAll(Vec2 center, float radius,
                                                     int layerMask = kAllLayers);
    // Whether the contact step currently holds the pair as touching.
    static bool IsTouching(const Collider2D& a, const Collider2D& b);
};

}  // namespace engine
