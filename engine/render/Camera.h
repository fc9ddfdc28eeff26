#pragma once
// Orthographic camera looking along +z. Screen points are pixels with the origin at the
// bottom-left, as pointer positions are.

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

struct Ray {
    Vec3 origin;
    Vec3 direction{0, 0, 1};
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public BehaviourOf<Camera> {
public:
    // Half the view height in world units.
    float orthographicSize = 5.4f;
    Color backgroundColor{0.1f, 0.1f, 0.12f, 1};
    int depth = 0;

    // The first active camera tagged "MainCamera" (else the first active camera), or null.
    static Camera* Main();

    int PixelWidth() const;
    int PixelHeight() const;
    float Aspect() const;
    // World rectangle the camera sees.
    Rect ViewRect() const;
    // screen.z is the distance in front of the camera.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    // The result's z is the distance in front of the camera.
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Ray ScreenPointToRay(Vec2 screen) const;
    // World units per screen pixel.
    float WorldPerPixel() const;
};

}  // namespace engine
