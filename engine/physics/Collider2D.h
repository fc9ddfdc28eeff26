#pragma once
// 2D colliders: circles and boxes in the plane of their object's world transform (z is
// ignored). Their contacts are found by the physics module once per frame (FramePhase::Contacts)
// and reported to behaviours as OnTriggerEnter2D / OnTriggerExit2D.
//
// Which pairs touch:
//  - both colliders enabled on active objects;
//  - at least one is a trigger (two solid colliders report nothing here);
//  - at least one has an attached Rigidbody2D (on its object or the nearest ancestor with one)
//    that is simulated and not Static; a body whose `simulated` is off takes its colliders out;
//  - the two are not attached to the same body.
// Who hears it: every enabled behaviour of the collider's object and, when the collider sits
// below its body, of the body's object too; both sides of the pair, the side of the older
// collider (lower instance id) first.
// Ending early: a collider that is disabled, deactivated or destroyed while touching ends its
// contacts at once. The other side hears OnTriggerExit2D; its own side hears it only when its
// object is still active (the collider alone was disabled or removed). A side that never heard
// the enter hears no exit.

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/physics/Shapes2D.h"

namespace engine {

class Rigidbody2D;

class Collider2D : public Behaviour {
public:
    bool isTrigger = false;
    Vec2 offset;  // local-space centre shift

    int Layer() const;
    // The body this collider moves with: on its object or the nearest ancestor, or null.
    Rigidbody2D* AttachedRigidbody() const;

    // World-space shape from the current transform.
    virtual WorldShape2D WorldShape() const = 0;
    Rect Bounds() const { return WorldShape().bounds; }
    bool OverlapPoint(Vec2 worldPoint) const;
    bool IsTouching(const Collider2D& other) const;

    // Registration with the physics module; derived classes must not hide these.
    void OnEnable() final;
    void OnDisable() final;
};

class CircleCollider2D : public BehaviourOf<CircleCollider2D, Collider2D> {
public:
    // Local radius; the world radius is scaled by the larger of |x| and |y| world scale.
    float radius = 0.5f;
    WorldShape2D WorldShape() const override;
    float WorldRadius() const;
};

class BoxCollider2D : public BehaviourOf<BoxCollider2D, Collider2D> {
public:
    // Local size; the box turns, scales (and skews, under non-uniform parents) with the object.
    Vec2 size{1, 1};
    WorldShape2D WorldShape() const override;
};

}  // namespace engine
