/*
 * Answers point and circle queries by walking the registered 2D colliders, filtering them with
 * Queryable and running a shape test on the rest. First and Collect share the ordering in Before,
 * so a single-result query returns the collider that would lead the full list. Shapes are taken
 * from the transforms at the time of the call, so these queries do not wait for a contact step;
 * only IsTouching reads the stored pairs.
 */
#include "engine/physics/Physics2D.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

namespace {

bool Queryable(const Collider2D& c, int layerMask) {
    if (!c.IsActiveAndEnabled() || !c.Owner().ActiveInHierarchy()) return false;
    if (!Physics::LayerInMask(c.Owner().Layer(), layerMask)) return false;
    const Rigidbody2D* body = c.AttachedRigidbody();
    // A collider with no body can still be found; only a body with simulated off hides it.
    return !body || body->simulated;
}

// Nearest the camera first, then the older collider.
bool Before(const Collider2D* a, const Collider2D* b) {
    const float za = a->GetTransform().Position().z, zb = b->GetTransform().Position().z;
    if (za != zb) return za < zb;
    return a->InstanceId() < b->InstanceId();
}

template <typename Test>
std::vector<Collider2D*> Collect(int layerMask, Test&& test) {
    std::vector<Collider2D*> out;
    if (const PhysicsModule* physics = PhysicsModule::Find())
        physics->ForEachCollider2D([&](Collider2D& c) {
            if (Queryable(c, layerMask) && test(c)) out.push_back(&c);
        });
    std::sort(out.begin(), out.end(), Before);
    return out;
}

template <typename Test>
Collider2D* First(int layerMask, Test&& test) {
    Collider2D* best = nullptr;
    if (const PhysicsModule* physics = PhysicsModule::Find())
        physics->ForEachCollider2D([&](Collider2D& c) {
            // Keeping a running best avoids building and sorting a list for one result. Before is
            // asked last, so only colliders that passed both tests are compared.
            if (Queryable(c, layerMask) && test(c) && (!best || Before(&c, best))) best = &c;
        });
    return best;
}

}  // namespace

Collider2D* Physics2D::OverlapPoint(Vec2 point, int layerMask) {
    return First(layerMask, [point](const Collider2D& c) { return c.OverlapPoint(point); });
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vec2 point, int layerMask) {
    return Collect(layerMask, [point](const Collider2D& c) { return c.OverlapPoint(point); });
}

Collider2D* Physics2D::OverlapCircle(Vec2 center, float radius, int layerMask) {
    const WorldShape2D probe = WorldShape2D::Circle(center, radius);
    // Capturing the local probe by reference works because First runs the test before it returns
    // and does not keep it.
    return First(layerMask, [&probe](const Collider2D& c) {
        return shapes2d::Overlap(probe, c.WorldShape());
    });
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vec2 center, float radius, int layerMask) {
    const WorldShape2D probe = WorldShape2D::Circle(center, radius);
    return Collect(layerMask, [&probe](const Collider2D& c) {
        return shapes2d::Overlap(probe, c.WorldShape());
    });
}

bool Physics2D::IsTouching(const Collider2D& a, const Collider2D& b) {
    // Without a module there are no stored pairs, so the answer is false.
    const PhysicsModule* physics = PhysicsModule::Find();
    return physics && physics->IsTouching(a, b);
}

}  // namespace engine
