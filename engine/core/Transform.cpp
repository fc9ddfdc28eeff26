/*
 * Turns an object's local position, rotation and scale into world values and back. Setters store
 * the local value and call MarkDirty, which flags the subtree; world getters go through
 * LocalToWorld, which recomputes only when flagged and brings dirty parents up to date first. For
 * objects with a RectTransform, local x and y come from the rect and only z is kept here. The
 * cached worldZ_, worldRotation_ and lossyScale_ are refreshed together with the matrix, so code
 * must call LocalToWorld before reading them.
 */
#include "engine/core/Transform.h"

#include "engine/core/SceneObject.h"

namespace engine {

Vec3 Transform::LocalPosition() const {
    if (const RectTransform* rect = owner_->GetRectTransform()) {
        Vec2 xy = rect->LocalPositionFromLayout();
        return {xy.x, xy.y, localPosition_.z};
    }
    return localPosition_;
}

void Transform::SetLocalPosition(Vec3 p) {
    if (RectTransform* rect = owner_->GetRectTransform()) {
        localPosition_.z = p.z;
        rect->SetLocalPositionXY(p.xy());  // marks dirty
        MarkDirty();
        return;
    }
    localPosition_ = p;
    MarkDirty();
}

void Transform::SetLocalRotation(float degrees) {
    localRotation_ = degrees;
    MarkDirty();
}

void Transform::SetLocalScale(Vec3 s) {
    localScale_ = s;
    MarkDirty();
}

void Transform::MarkDirty() {
    if (dirty_) return;  // everything below is dirty already
    dirty_ = true;
    for (const auto& child : owner_->Children()) child->GetTransform().MarkDirty();
}

Affine2D Transform::LocalMatrix() const {
    Vec3 p = LocalPosition();
    return Affine2D::TRS(p.xy(), localRotation_, localScale_.xy());
}

void Transform::Recompute() const {
    const SceneObject* parent = owner_->Parent();
    const Vec3 p = LocalPosition();
    if (parent) {
        const Transform& pt = parent->GetTransform();
        // Cleaning the parent first keeps the rule that MarkDirty's early return relies on: no
        // clean transform sits below a dirty one.
        if (pt.dirty_) pt.Recompute();
        world_ = pt.world_ * LocalMatrix();
        worldZ_ = pt.worldZ_ + p.z * pt.lossyScale_.z;
        // Rotation simply adds up and scale multiplies per axis, so skew shows only in world_, not
        // in these two values.
        worldRotation_ = pt.worldRotation_ + localRotation_;
        lossyScale_ = Vec3::Scale(pt.lossyScale_, localScale_);
    } else {
        world_ = LocalMatrix();
        worldZ_ = p.z;
        worldRotation_ = localRotation_;
        lossyScale_ = localScale_;
    }
    dirty_ = false;
}

const Affine2D& Transform::LocalToWorld() const {
    if (dirty_) Recompute();
    return world_;
}

Vec3 Transform::Position() const {
    const Affine2D& m = LocalToWorld();
    return {m.tx, m.ty, worldZ_};
}

void Transform::SetPosition(Vec3 world) {
    const SceneObject* parent = owner_->Parent();
    if (!parent) {
        SetLocalPosition(world);
        return;
    }
    const Transform& pt = parent->GetTransform();
    Vec2 local = pt.WorldToLocal().Apply(world.xy());
    pt.LocalToWorld();
    // A parent flattened to zero z scale would mean dividing by zero, so 1 stands in. With the
    // parent at z 10 and z scale 2, world z 16 gives local z 3.
    float sz = pt.lossyScale_.z == 0 ? 1 : pt.lossyScale_.z;
    SetLocalPosition({local.x, local.y, (world.z - pt.worldZ_) / sz});
}

float Transform::Rotation() const {
    LocalToWorld();
    return worldRotation_;
}

void Transform::SetRotation(float worldDegrees) {
    const SceneObject* parent = owner_->Parent();
    // World 90 under a parent turned by 30 is stored as local 60.
    SetLocalRotation(parent ? worldDegrees - parent->GetTransform().Rotation() : worldDegrees);
}

Vec3 Transform::LossyScale() const {
    LocalToWorld();
    return lossyScale_;
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    const Affine2D& m = LocalToWorld();
    Vec2 p = m.Apply(local.xy());
    return {p.x, p.y, worldZ_ + local.z * lossyScale_.z};
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec2 p = WorldToLocal().Apply(world.xy());
    float sz = lossyScale_.z == 0 ? 1 : lossyScale_.z;
    return {p.x, p.y, (world.z - worldZ_) / sz};
}

void Transform::CopyLocalFrom(const Transform& other) {
    localPosition_ = other.localPosition_;
    localRotation_ = other.localRotation_;
    localScale_ = other.localScale_;
    MarkDirty();
}

}  // namespace engine
