#pragma once
// A 2D body that carries the colliders on its object and below it. Nothing here integrates
// forces: every body moves only with its transform, which is what the game's tools need
// (kinematic bodies dragged around). The body type decides whether its colliders report
// contacts with colliders that have no body.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class RigidbodyType2D {
    Dynamic,    // treated as Kinematic: no gravity or forces are simulated
    Kinematic,  // moves with its transform, touches everything
    Static,     // never moves; its colliders count as having no body
};

class Rigidbody2D : public ComponentOf<Rigidbody2D> {
public:
    RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
    // Off: this body's colliders take no part in contacts or queries.
    bool simulated = true;

    bool IsKinematic() const { return bodyType == RigidbodyType2D::Kinematic; }
    void SetKinematic(bool kinematic) {
        bodyType = kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic;
    }
    // Whether this body makes its colliders' pairs count (simulated and not Static).
    bool Moves() const { return simulated && bodyType != RigidbodyType2D::Static; }

    // The object's world position and rotation; moving them moves the transform at once.
    Vec2 Position() const;
    float Rotation() const;
    void MovePosition(Vec2 worldPosition);
    void MoveRotation(float worldDegrees);
};

}  // namespace engine
