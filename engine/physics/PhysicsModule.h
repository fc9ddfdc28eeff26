#pragma once
// The physics state of an engine: the enabled mesh colliders (for ray tests), the enabled 2D
// colliders and their current contacts. The state appears on its own the first time a
// collider is enabled, so ray tests and 2D queries work without installing anything;
// InstallPhysicsModule adds the per-frame contact step (FramePhase::Contacts).
//
// Contact step: a sort-and-sweep broad phase on the colliders' world bounds, then the exact
// overlap test. Pairs are kept ordered by (older collider id, newer collider id); a step
// delivers the exits of the pairs that stopped touching, then the enters of the new ones, in
// that order. See Collider2D.h for which pairs count and who hears them.

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/physics/Shapes2D.h"

namespace engine {

class Collider2D;
class MeshCollider;
class Rigidbody2D;

class PhysicsModule : public EngineModule {
public:
    explicit PhysicsModule(Engine& engine) : engine_(engine) {}
    ~PhysicsModule() override;

    // The current engine's physics state, or null.
    static PhysicsModule* Find();
    // The engine's physics state, made (without the contact step) when missing.
    static PhysicsModule& Obtain(Engine& engine);

    // One contact step; run by the engine each frame once installed.
    void StepContacts();
    bool ContactStepInstalled() const { return stepInstalled_; }

    // Enabled colliders, oldest first.
    void Register(MeshCollider& collider);
    void Unregister(MeshCollider& collider);
    void Register(Collider2D& collider);
    // Also ends the collider's contacts (see Collider2D.h).
    void Unregister(Collider2D& collider);

    template <typename Visit>
    void ForEachMeshCollider(Visit&& visit) const {
        for (const auto& entry : meshColliders_)
            if (MeshCollider* c = entry.ref.Get()) visit(*c);
    }
    template <typename Visit>
    void ForEachCollider2D(Visit&& visit) const {
        for (const auto& entry : colliders2D_)
            if (Collider2D* c = entry.ref.Get()) visit(*c);
    }

    bool IsTouching(const Collider2D& a, const Collider2D& b) const;
    // Pairs touching now.
    std::size_t ContactCount() const;

private:
    friend void InstallPhysicsModule(Engine&);

    template <typename T>
    struct Entry {
        std::uint64_t id;
        Ref<T> ref;
    };
    using Key = std::pair<std::uint64_t, std::uint64_t>;
    struct Contact {
        Key key;
        Ref<Collider2D> a, b;                 // a is the older collider
        bool heardA = false, heardB = false;  // which sides have heard the enter
        bool ending = false;                  // stopped touching; its exit is about to be delivered
        bool exited = false;  // that exit went out; the entry goes at the end of the step
    };
    struct Proxy {
        Collider2D* collider;
        std::uint64_t id;
        const Rigidbody2D* body;
        bool moves;
        bool trigger;
        WorldShape2D shape;
    };
    struct NewPair {
        Key key;
        Collider2D* a;
        Collider2D* b;
        bool operator<(const NewPair& o) const { return key < o.key; }
    };

    std::ptrdiff_t FindContact(const Key& key) const;
    void DeliverExit(const Contact& contact, const Collider2D* leaving);
    void Deliver(Collider2D& side, Collider2D& other, bool enter);

    Engine& engine_;
    bool stepInstalled_ = false;
    bool stepping_ = false;
    bool warnedNoStep_ = false;
    std::vector<Entry<MeshCollider>> meshColliders_;
    std::vector<Entry<Collider2D>> colliders2D_;
    std::vector<Contact> contacts_;
    // Scratch of the step, kept so a steady frame allocates nothing.
    std::vector<Proxy> proxies_;
    struct SweepEntry {
        float low, high;
        int index;
    };
    std::vector<SweepEntry> sweepOrder_;
    std::vector<NewPair> newPairs_;
    std::vector<Contact> merged_;
    std::vector<Key> exitKeys_;
    std::vector<Key> enterKeys_;
};

// Installs the physics state (if no collider made it yet) and its contact step.
void InstallPhysicsModule(Engine& engine);

}  // namespace engine
