/*
 * Casts rays against mesh colliders and reports the nearest hit on one collider, the nearest of
 * all, or one hit per collider. Each collider test normalises the ray into doubles, so distances
 * are in world units whatever the direction's length, then tries every triangle placed in world
 * space. Physics::Raycast narrows its distance limit as hits turn up, while RaycastAll gathers and
 * sorts. Both walk the list kept by PhysicsModule, which colliders join in OnEnable and leave in
 * OnDisable.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

namespace {

// Doubles inside the test: world coordinates in the thousands keep their precision.
struct D3 {
    double x, y, z;
    D3 operator-(const D3& o) const { return {x - o.x, y - o.y, z - o.z}; }
};
double Dot(const D3& a, const D3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
D3 Cross(const D3& a, const D3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(const D3& a) {
    return std::sqrt(Dot(a, a));
}

// Points exactly on an edge or corner (a pointer at the canvas border) still hit.
constexpr double kEdgeTolerance = 1e-6;
// A ray starting on the surface (a tool point lying in the canvas plane) hits at distance 0.
constexpr double kStartTolerance = 1e-5;

struct TriangleHit {
    double t, u, v;
};

// Möller–Trumbore, both faces.
bool HitTriangle(const D3& o, const D3& d, const D3& v0, const D3& v1, const D3& v2,
                 TriangleHit& out) {
    const D3 e1 = v1 - v0, e2 = v2 - v0;
    const D3 p = Cross(d, e2);
    const double det = Dot(e1, p);
    const double scale = Length(e1) * Length(e2);
    // With d of unit length, det / scale depends on angles alone, so a tiny triangle is not
    // mistaken for an edge-on one. Only the size of det is tested, not its sign, which is what
    // lets both faces be hit.
    if (scale == 0 || std::fabs(det) <= 1e-12 * scale) return false;  // flat or edge-on
    const double inv = 1.0 / det;
    const D3 s = o - v0;
    // u and v are the weights of v1 and v2; v0 gets the rest, 1 - u - v.
    double u = Dot(s, p) * inv;
    if (u < -kEdgeTolerance || u > 1 + kEdgeTolerance) return false;
    const D3 q = Cross(s, e1);
    double v = Dot(d, q) * inv;
    if (v < -kEdgeTolerance || u + v > 1 + kEdgeTolerance) return false;
    const double t = Dot(e2, q) * inv;
    if (t < -kStartTolerance) return false;
    // A hit let in by the tolerance is pulled back onto the triangle: u = 0.6 and v = 0.4000005
    // add up to 1.0000005, so both are scaled by 1 / 1.0000005 and sum to 1 again.
    u = std::max(0.0, u);
    v = std::max(0.0, v);
    if (u + v > 1) {
        const double k = 1 / (u + v);
        u *= k;
        v *= k;
    }
    out = {std::max(0.0, t), u, v};
    return true;
}

// Normalised copy of the ray; false for a direction that can't be normalised.
bool Normalised(const Ray& ray, D3& origin, D3& dir) {
    origin = {ray.origin.x, ray.origin.y, ray.origin.z};
    dir = {ray.direction.x, ray.direction.y, ray.direction.z};
    const double len = Length(dir);
    // Written as !(len > 0) so that a NaN length fails along with a zero one. An infinite length
    // would leave no usable direction after the division below.
    if (!(len > 0) || !std::isfinite(len) || !std::isfinite(origin.x) || !std::isfinite(origin.y) ||
        !std::isfinite(origin.z))
        return false;
    dir = {dir.x / len, dir.y / len, dir.z / len};
    return true;
}

// Finds the nearest triangle hit within maxDistance and writes hit only when there is one. o and d
// must come from Normalised, because t is used as a distance. A triangle with an index outside the
// vertex list sets badMesh and is skipped, so the rest of the mesh can still be hit.
bool TestCollider(const MeshCollider& collider, const D3& o, const D3& d, double maxDistance,
                  RaycastHit& hit, bool& badMesh) {
    const Mesh* mesh = collider.EffectiveMesh();
    if (!mesh || mesh->triangles.size() < 3) return false;
    const Transform& tr = collider.GetTransform();
    const Affine2D& m = tr.LocalToWorld();
    // The matrix covers only x and y, so z is placed by hand: a vertex at z 0.5 on an object at
    // world z 3 with z scale 2 lands at 4.
    const double z0 = tr.Position().z;
    const double sz = tr.LossyScale().z;
    const auto& verts = mesh->vertices;
    auto world = [&](int index) {
        const Vec3& v = verts[static_cast<std::size_t>(index)];
        const Vec2 p = m.Apply(v.xy());
        return D3{p.x, p.y, z0 + v.z * sz};
    };
    const int vertexCount = static_cast<int>(verts.size());
    // Integer division drops an incomplete triangle at the end: 8 indices make 2 triangles.
    const std::size_t triangleCount = mesh->triangles.size() / 3;
    double best = maxDistance;
    int bestTriangle = -1;
    TriangleHit bestHit{};
    for (std::size_t t = 0; t < triangleCount; ++t) {
        const int i0 = mesh->triangles[t * 3], i1 = mesh->triangles[t * 3 + 1],
                  i2 = mesh->triangles[t * 3 + 2];
        if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= vertexCount || i1 >= vertexCount ||
            i2 >= vertexCount) {
            badMesh = true;
            continue;
        }
        TriangleHit h;
        if (!HitTriangle(o, d, world(i0), world(i1), world(i2), h)) continue;
        // The first hit may lie exactly at maxDistance. After that an equal distance loses, so a
        // point on an edge shared by two triangles goes to the one with the lower index.
        if (h.t > best || (h.t == best && bestTriangle >= 0)) continue;
        best = h.t;
        bestTriangle = static_cast<int>(t);
        bestHit = h;
    }
    if (bestTriangle < 0) return false;

    const std::size_t t = static_cast<std::size_t>(bestTriangle);
    const int i0 = mesh->triangles[t * 3], i1 = mesh->triangles[t * 3 + 1],
              i2 = mesh->triangles[t * 3 + 2];
    // The weights belong to corners i0, i1 and i2 in that order: u = 0.25 and v = 0.5 leave 0.25
    // for i0. The uv blend below uses the same weights.
    const double w1 = bestHit.u, w2 = bestHit.v, w0 = 1 - w1 - w2;
    hit.collider = const_cast<MeshCollider*>(&collider);
    hit.object = &collider.Owner();
    hit.distance = static_cast<float>(bestHit.t);
    hit.point = {static_cast<float>(o.x + d.x * bestHit.t),
                 static_cast<float>(o.y + d.y * bestHit.t),
                 static_cast<float>(o.z + d.z * bestHit.t)};
    hit.barycentricCoordinate = {static_cast<float>(w0), static_cast<float>(w1),
                                 static_cast<float>(w2)};
    hit.triangleIndex = bestTriangle;
    hit.textureCoord = {};
    // uv is read only when there is exactly one per vertex; the vertex indices were checked
    // against verts, not against uv.
    if (mesh->uv.size() == verts.size()) {
        const Vec2 a = mesh->uv[static_cast<std::size_t>(i0)],
                   b = mesh->uv[static_cast<std::size_t>(i1)],
                   c = mesh->uv[static_cast<std::size_t>(i2)];
        hit.textureCoord = {static_cast<float>(a.x * w0 + b.x * w1 + c.x * w2),
                            static_cast<float>(a.y * w0 + b.y * w1 + c.y * w2)};
    }
    return true;
}

// NaN becomes -1, which rejects every hit because hit distances are clamped to 0 or more. Infinity
// passes through and means no limit.
double MaxDistance(float maxDistance) {
    return std::isnan(maxDistance) ? -1.0 : static_cast<double>(maxDistance);
}

}  // namespace

// --- MeshCollider -----------------------------------------------------------------------------

const Mesh* MeshCollider::EffectiveMesh() const {
    if (sharedMesh) return sharedMesh.get();
    if (const MeshFilter* filter = GetComponent<MeshFilter>()) return filter->mesh.get();
    return nullptr;
}

bool MeshCollider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    D3 o, d;
    // Without an owner there is no transform to place the mesh by.
    if (!OwnerPtr() || !Normalised(ray, o, d)) return false;
    bool bad = false;
    const bool found = TestCollider(*this, o, d, MaxDistance(maxDistance), hit, bad);
    // One warning per collider is enough, since the same ray test may run every frame.
    if (bad && !reportedBadMesh_) {
        reportedBadMesh_ = true;
        Log::Warning("Mesh collider on " + Owner().Path() +
                     " has triangles with vertex indices out of range; they are skipped");
    }
    return found;
}

void MeshCollider::OnEnable() {
    if (Engine* e = Engine::CurrentOrNull()) PhysicsModule::Obtain(*e).Register(*this);
}

void MeshCollider::OnDisable() {
    if (PhysicsModule* physics = PhysicsModule::Find()) physics->Unregister(*this);
}

// --- Physics ----------------------------------------------------------------------------------

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    const PhysicsModule* physics = PhysicsModule::Find();
    D3 o, d;
    if (!physics || !Normalised(ray, o, d)) return false;
    bool found = false;
    double best = MaxDistance(maxDistance);
    physics->ForEachMeshCollider([&](const MeshCollider& c) {
        if (!c.IsActiveAndEnabled() || !c.Owner().ActiveInHierarchy()) return;
        if (!LayerInMask(c.Owner().Layer(), layerMask)) return;
        RaycastHit h;
        // The best distance so far serves as the limit, so farther triangles drop out inside the
        // collider's own test. The result goes into a local h, which leaves the caller's hit
        // untouched until a nearer one is confirmed.
        if (!c.Raycast(ray, h, static_cast<float>(best))) return;
        // Older colliders win ties: a later one must be strictly nearer.
        if (found && !(h.distance < hit.distance)) return;
        hit = h;
        best = h.distance;
        found = true;
    });
    return found;
}

void Physics::RaycastAll(const Ray& ray, std::vector<RaycastHit>& hits, float maxDistance,
                         int layerMask) {
    // Clearing comes before the early return, so a bad ray or an absent module gives an empty list
    // rather than the results of an earlier call.
    hits.clear();
    const PhysicsModule* physics = PhysicsModule::Find();
    D3 o, d;
    if (!physics || !Normalised(ray, o, d)) return;
    physics->ForEachMeshCollider([&](const MeshCollider& c) {
        if (!c.IsActiveAndEnabled() || !c.Owner().ActiveInHierarchy()) return;
        if (!LayerInMask(c.Owner().Layer(), layerMask)) return;
        RaycastHit h;
        if (c.Raycast(ray, h, maxDistance)) hits.push_back(h);
    });
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        // Instance ids settle equal distances, which keeps the order the same from call to call.
        // The collider pointer can be followed here because a successful test sets it.
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.collider->InstanceId() < b.collider->InstanceId();
    });
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask) {
    std::vector<RaycastHit> hits;
    RaycastAll(ray, hits, maxDistance, layerMask);
    return hits;
}

}  // namespace engine
