#pragma once
// Ray tests against the 3D-style colliders (mesh colliders on quads and meshes): the nearest
// hit along the ray, with the texture coordinate of the hit point.
//
// Meshes are placed by their object's world transform, z included, and hit from both sides.
// The tests work with or without InstallPhysicsModule: enabled mesh colliders register
// themselves, so a test walks that list only and allocates nothing.

#include <limits>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"

namespace engine {

class SceneObject;
class MeshCollider;

struct RaycastHit {
    MeshCollider* collider = nullptr;
    SceneObject* object = nullptr;
    Vec3 point;
    float distance = 0;
    Vec2 textureCoord;           // interpolated mesh uv at the hit; (0, 0) when the mesh has none
    Vec3 barycentricCoordinate;  // weights of the triangle's three corners
    int triangleIndex = -1;
};

// Collides rays with a mesh (its own, or the object's MeshFilter mesh when none is set).
class MeshCollider : public BehaviourOf<MeshCollider> {
public:
    MeshPtr sharedMesh;
    const Mesh* EffectiveMesh() const;

    // This collider alone (enabled or not): the nearest hit within maxDistance.
    bool Raycast(const Ray& ray, RaycastHit& hit,
                 float maxDistance = std::numeric_limits<float>::infinity()) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    mutable bool reportedBadMesh_ = false;
};

class Physics {
public:
    static constexpr int kAllLayers = ~0;
    // The nearest enabled collider on the mask's layers hit by the ray (layer l is bit 1 << l
    // of the mask). False when nothing is hit. Equal distances go to the older collider.
    static bool Raycast(const Ray& ray, RaycastHit& hit,
                        float maxDistance = std::numeric_limits<float>::infinity(),
                        int layerMask = kAllLayers);
    // Every collider hit (its nearest point), nearest first.
    static std::vector<RaycastHit> RaycastAll(
        const Ray& ray, float maxDistance = std::numeric_limits<float>::infinity(),
        int layerMask = kAllLayers);
    // The same into a caller's vector (cleared first), for tests made every frame.
    static void RaycastAll(const Ray& ray, std::vector<RaycastHit>& hits,
                           float maxDistance = std::numeric_limits<float>::infinity(),
                           int layerMask = kAllLayers);

    static bool LayerInMask(int layer, int layerMask) {
        return layer >= 0 && layer < 32 && ((static_cast<unsigned>(layerMask) >> layer) & 1u) != 0;
    }
};

}  // namespace engine
