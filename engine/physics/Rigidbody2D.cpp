/*
 * Reads and writes the world pose through the owning object's transform, so a body keeps no pose
 * of its own and a move shows immediately.
 */
#include "engine/physics/Rigidbody2D.h"

#include "engine/core/SceneObject.h"

namespace engine {

Vec2 Rigidbody2D::Position() const {
    return Owner().GetTransform().Position().xy();
}

float Rigidbody2D::Rotation() const {
    return Owner().GetTransform().Rotation();
}

void Rigidbody2D::MovePosition(Vec2 worldPosition) {
    Transform& t = Owner().GetTransform();
    // Keeps the current z.
    t.SetPosition({worldPosition.x, worldPosition.y, t.Position().z});
}

void Rigidbody2D::MoveRotation(float worldDegrees) {
    Owner().GetTransform().SetRotation(worldDegrees);
}

}  // namespace engine
