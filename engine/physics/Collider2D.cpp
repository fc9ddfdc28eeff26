/*
 * Ties 2D colliders to the physics module and builds their world shapes. Enabling registers the
 * collider, creating the module if the engine has none yet; disabling only looks the module up and
 * does nothing when there is none. WorldShape builds its result anew from the transform on each
 * call.
 */
#include "engine/physics/Collider2D.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

int Collider2D::Layer() const {
    return Owner().Layer();
}

Rigidbody2D* Collider2D::AttachedRigidbody() const {
    return Owner().GetComponentInParent<Rigidbody2D>();
}

bool Collider2D::OverlapPoint(Vec2 worldPoint) const {
    return shapes2d::Contains(WorldShape(), worldPoint);
}

bool Collider2D::IsTouching(const Collider2D& other) const {
    const PhysicsModule* physics = PhysicsModule::Find();
    return physics && physics->IsTouching(*this, other);
}

void Collider2D::OnEnable() {
    if (Engine* e = Engine::CurrentOrNull()) PhysicsModule::Obtain(*e).Register(*this);
}

void Collider2D::OnDisable() {
    if (PhysicsModule* physics = PhysicsModule::Find()) physics->Unregister(*this);
}

float CircleCollider2D::WorldRadius() const {
    const Vec3 s = GetTransform().LossyScale();
    // A negative radius counts as 0, and the larger axis scale wins so that the circle stays
    // round: radius 0.5 under scale (2, -3) gives 1.5.
    return std::max(0.0f, radius) * std::max(std::fabs(s.x), std::fabs(s.y));
}

WorldShape2D CircleCollider2D::WorldShape() const {
    const Vec2 center = GetTransform().LocalToWorld().Apply(offset);
    return WorldShape2D::Circle(center, WorldRadius());
}

WorldShape2D BoxCollider2D::WorldShape() const {
    const Affine2D& m = GetTransform().LocalToWorld();
    // Absolute sizes keep the local corner order the same when a size is negative.
    const Vec2 h{std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f};
    return WorldShape2D::Quad(
        {m.Apply({offset.x - h.x, offset.y - h.y}), m.Apply({offset.x + h.x, offset.y - h.y}),
         m.Apply({offset.x + h.x, offset.y + h.y}), m.Apply({offset.x - h.x, offset.y + h.y})});
}

}  // namespace engine
