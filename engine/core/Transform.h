#pragma once
// Position, rotation about z (degrees) and scale of a scene object, local and world. World
// values are cached and recomputed lazily when something above changes.

#include "engine/core/Math.h"

namespace engine {

class SceneObject;

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Vec3 LocalPosition() const;
    void SetLocalPosition(Vec3 p);
    float LocalRotation() const { return localRotation_; }
    void SetLocalRotation(float degrees);
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 s);

    Vec3 Position() const;  // world
    void SetPosition(Vec3 world);
    float Rotation() const;  // world, degrees about z
    void SetRotation(float worldDegrees);
    Vec3 LossyScale() const;

    // Local → world on the plane; z adds up separately (scaled by the parents' z scale).
    const Affine2D& LocalToWorld() const;
    Affine2D WorldToLocal() const { return LocalToWorld().Inverse(); }
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec2 TransformVector(Vec2 local) const { return LocalToWorld().ApplyVector(local); }

    SceneObject& Owner() const { return *owner_; }
    void CopyLocalFrom(const Transform& other);

    // Marks this transform and everything below it for recomputation.
    void MarkDirty();

private:
    friend class SceneObject;
    friend class RectTransform;
    void Recompute() const;
    Affine2D LocalMatrix() const;

    SceneObject* owner_;
    Vec3 localPosition_;  // for UI objects only z is used; x/y come from the rect
    float localRotation_ = 0;
    Vec3 localScale_{1, 1, 1};

    mutable bool dirty_ = true;
    mutable Affine2D world_;
    mutable float worldZ_ = 0;
    mutable float worldRotation_ = 0;
    mutable Vec3 lossyScale_{1, 1, 1};
};

}  // namespace engine
