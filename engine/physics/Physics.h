#pragma once
// Ray tests against the 3D-style colliders (mesh colliders on quads and meshes): the nearest
// hit along the ray, with the texture coordinate of the hit point.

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
    Vec2 textureCoord;  // interpolated mesh uv at the hit
    int triangleIndex = -1;
};

// Collides rays with a mesh (its own, or the object's MeshFilter mesh when none is set).
class MeshCollider : public BehaviourOf<MeshCollider> {
public:
    MeshPtr sharedMesh;
    const Mesh* EffectiveMesh() const;
};

class Physics {
public:
    static constexpr int kAllLayers = ~0;
    // The nearest enabled collider on the mask's layers hit by the ray (layer l is bit 1 << l
    // of the mask). False when nothing is hit.
    static bool Raycast(const Ray& ray, RaycastHit& hit,
                        float maxDistance = std::numeric_limits<float>::infinity(),
                        int layerMask = kAllLayers);
    // Every hit, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray,
                                              float maxDistance = std::numeric_limits<float>::infinity(),
                                              int layerMask = kAllLayers);
};

}  // namespace engine
