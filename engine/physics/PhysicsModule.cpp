/*
 * Keeps the registered colliders and works out, once per StepContacts call, which 2D pairs touch
 * and which behaviours must be told. A step gathers proxies, finds overlapping pairs with a sweep,
 * merges them with contacts_ from the step before, then delivers exits before enters. The collider
 * lists are sorted by instance id and contacts_ by id pair, because lookups use binary search;
 * inserts and merges must keep that order. Callbacks may disable colliders in mid-step, which runs
 * Unregister and changes contacts_, so no reference into that list may be used after a callback.
 */
#include "engine/physics/PhysicsModule.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

namespace {

template <typename Vector>
auto LowerBoundById(Vector& v, std::uint64_t id) {
    // Needs v sorted by id. The result is both the match, if there is one, and the place to
    // insert: among ids 3, 5 and 9, looking for 6 gives the entry of 9.
    return std::lower_bound(v.begin(), v.end(), id,
                            [](const auto& entry, std::uint64_t x) { return entry.id < x; });
}

bool FiniteRect(const Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) &&
           std::isfinite(r.height);
}

bool Listening(const Behaviour& b) {
    return b.IsActiveAndEnabled() && b.Owner().ActiveInHierarchy();
}

}  // namespace

PhysicsModule::~PhysicsModule() = default;

PhysicsModule* PhysicsModule::Find() {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->GetModule<PhysicsModule>() : nullptr;
}

// A module created here has no contact step yet; InstallPhysicsModule adds that.
PhysicsModule& PhysicsModule::Obtain(Engine& engine) {
    if (PhysicsModule* existing = engine.GetModule<PhysicsModule>()) return *existing;
    return engine.InstallModule(std::make_unique<PhysicsModule>(engine));
}

void InstallPhysicsModule(Engine& engine) {
    PhysicsModule& physics = PhysicsModule::Obtain(engine);
    // An enabled collider may have created the module already, so its existence does not show that
    // the step was added. This flag does, and it keeps a second call from adding the step twice.
    if (physics.stepInstalled_) return;
    physics.stepInstalled_ = true;
    engine.AddSystem(FramePhase::Contacts, "2D contacts", [&physics] { physics.StepContacts(); });
}

// --- Registration -----------------------------------------------------------------------------

void PhysicsModule::Register(MeshCollider& collider) {
    const std::uint64_t id = collider.InstanceId();
    auto it = LowerBoundById(meshColliders_, id);
    if (it != meshColliders_.end() && it->id == id) return;
    meshColliders_.insert(it, {id, Ref<MeshCollider>(&collider)});
}

void PhysicsModule::Unregister(MeshCollider& collider) {
    auto it = LowerBoundById(meshColliders_, collider.InstanceId());
    if (it != meshColliders_.end() && it->id == collider.InstanceId()) meshColliders_.erase(it);
}

void PhysicsModule::Register(Collider2D& collider) {
    if (!stepInstalled_ && !warnedNoStep_) {
        warnedNoStep_ = true;
        Log::Warning(
            "2D colliders are in use but the physics module is not installed: no "
            "contacts will be reported");
    }
    const std::uint64_t id = collider.InstanceId();
    auto it = LowerBoundById(colliders2D_, id);
    if (it != colliders2D_.end() && it->id == id) return;
    colliders2D_.insert(it, {id, Ref<Collider2D>(&collider)});
}

void PhysicsModule::Unregister(Collider2D& collider) {
    const std::uint64_t id = collider.InstanceId();
    auto it = LowerBoundById(colliders2D_, id);
    if (it != colliders2D_.end() && it->id == id) colliders2D_.erase(it);

    // Its contacts end now, while the collider still exists to be named as `other`.
    std::vector<Contact> ended;
    // The ended contacts are moved out before anyone is told, because listeners may disable
    // further colliders and so change contacts_ during this loop.
    for (auto c = contacts_.begin(); c != contacts_.end();) {
        if (c->key.first == id || c->key.second == id) {
            ended.push_back(std::move(*c));
            c = contacts_.erase(c);
        } else {
            ++c;
        }
    }
    // A pair marked exited has had its exit sent by StepContacts and is dropped without a second
    // one.
    for (const Contact& c : ended)
        if (!c.exited) DeliverExit(c, &collider);
}

// --- Contacts ---------------------------------------------------------------------------------

std::ptrdiff_t PhysicsModule::FindContact(const Key& key) const {
    auto it = std::lower_bound(contacts_.begin(), contacts_.end(), key,
                               [](const Contact& c, const Key& k) { return c.key < k; });
    if (it == contacts_.end() || it->key != key) return -1;
    return it - contacts_.begin();
}

bool PhysicsModule::IsTouching(const Collider2D& a, const Collider2D& b) const {
    const std::uint64_t x = a.InstanceId(), y = b.InstanceId();
    // Keys hold the lower id first, so the order of the arguments does not matter: 7 and 4 are
    // looked up as {4, 7}.
    const std::ptrdiff_t i = FindContact(x < y ? Key{x, y} : Key{y, x});
    // An ending pair stays in the list until the step finishes but no longer counts as touching.
    return i >= 0 && !contacts_[static_cast<std::size_t>(i)].ending;
}

std::size_t PhysicsModule::ContactCount() const {
    return static_cast<std::size_t>(std::count_if(contacts_.begin(), contacts_.end(),
                                                  [](const Contact& c) { return !c.ending; }));
}

void PhysicsModule::Deliver(Collider2D& side, Collider2D& other, bool enter) {
    const Ref<Collider2D> otherRef(&other);
    // Snapshot first: the hooks may add or remove components and objects.
    std::vector<Ref<Behaviour>> targets;
    SceneObject& object = side.Owner();
    auto collect = [&targets](const SceneObject& o) {
        for (const auto& c : o.Components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) targets.emplace_back(b);
    };
    collect(object);
    // The body's object is added only when it is a different one; otherwise its behaviours would
    // hear the same event twice.
    if (const Rigidbody2D* body = side.AttachedRigidbody(); body && body->OwnerPtr() != &object)
        collect(body->Owner());

    const char* hookName = enter ? "OnTriggerEnter2D" : "OnTriggerExit2D";
    for (const Ref<Behaviour>& target : targets) {
        Collider2D* o = otherRef.Get();
        if (!o) return;  // destroyed by an earlier listener: nothing left to name
        Behaviour* b = target.Get();
        // Checked just before the call rather than when collected, since an earlier hook may have
        // switched this behaviour off.
        if (!b || !Listening(*b)) continue;
        engine_.RunHook(*b, hookName, [b, o, enter] {
            if (enter)
                b->OnTriggerEnter2D(*o);
            else
                b->OnTriggerExit2D(*o);
        });
    }
}

// A null leaving means the pair simply parted; otherwise it names the collider being unregistered,
// and that decides the order of the two sides.
void PhysicsModule::DeliverExit(const Contact& contact, const Collider2D* leaving) {
    Collider2D* a = contact.a.Get();
    Collider2D* b = contact.b.Get();
    if (!a || !b) return;
    if (leaving == nullptr) {
        if (contact.heardA) Deliver(*a, *b, false);
        // Listeners of the first side may have destroyed either collider, so the Refs are asked
        // again instead of using a and b.
        if (contact.heardB && contact.b && contact.a)
            Deliver(*contact.b.Get(), *contact.a.Get(), false);
        return;
    }
    // A collider that leaves early: the other side first, then its own side when its object
    // is still active (only the collider was switched off or removed).
    const bool leavingIsA = leaving == a;
    Collider2D* self = leavingIsA ? a : b;
    Collider2D* other = leavingIsA ? b : a;
    const bool otherHeard = leavingIsA ? contact.heardB : contact.heardA;
    const bool selfHeard = leavingIsA ? contact.heardA : contact.heardB;
    // Taken before the first Deliver, whose listeners may destroy either collider; self is used
    // after it only once selfRef has been checked.
    const Ref<Collider2D> selfRef(self), otherRef(other);
    if (otherHeard) Deliver(*other, *self, false);
    if (selfHeard && selfRef && otherRef && self->Owner().ActiveInHierarchy())
        Deliver(*selfRef.Get(), *otherRef.Get(), false);
}

void PhysicsModule::StepContacts() {
    if (stepping_) {
        Log::Error("2D contact step re-entered from a contact callback; ignored");
        return;
    }
    stepping_ = true;
    // Clears the flag on every way out, even when an exception passes through; a flag left set
    // would make later steps return at once.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{stepping_};

    // Shapes and flags are read once per collider here, not once per pair. The raw pointers are
    // needed only until the merge, which finishes before the first callback runs.
    proxies_.clear();
    for (const auto& entry : colliders2D_) {
        Collider2D* c = entry.ref.Get();
        if (!c || !c->IsActiveAndEnabled() || !c->Owner().ActiveInHierarchy()) continue;
        const Rigidbody2D* body = c->AttachedRigidbody();
        if (body && !body->simulated) continue;
        Proxy p{c, entry.id, body, body && body->Moves(), c->isTrigger, c->WorldShape()};
        if (!FiniteRect(p.shape.bounds)) continue;  // a broken transform touches nothing
        proxies_.push_back(p);
    }

    // Broad phase: sweep along the axis the colliders spread over most, bounds sorted by their
    // low edge on it.
    double sx = 0, sy = 0, sxx = 0, syy = 0;
    for (const Proxy& p : proxies_) {
        const Vec2 c = p.shape.bounds.center();
        sx += c.x;
        sy += c.y;
        sxx += static_cast<double>(c.x) * c.x;
        syy += static_cast<double>(c.y) * c.y;
    }
    // At least 1, so that an empty list does not divide by zero.
    const double count = static_cast<double>(std::max<std::size_t>(1, proxies_.size()));
    // Each side is the count times the variance of the centres. Centres with x 0, 4, 8 and y 1, 1,
    // 1 give 80 - 144 / 3 = 32 against 3 - 9 / 3 = 0, so the sweep runs along x, where fewer
    // intervals overlap.
    const bool alongX = sxx - sx * sx / count >= syy - sy * sy / count;
    sweepOrder_.clear();
    for (std::size_t k = 0; k < proxies_.size(); ++k) {
        const Rect& b = proxies_[k].shape.bounds;
        sweepOrder_.push_back(
            {alongX ? b.xMin() : b.yMin(), alongX ? b.xMax() : b.yMax(), static_cast<int>(k)});
    }
    std::sort(sweepOrder_.begin(), sweepOrder_.end(),
              [this](const SweepEntry& a, const SweepEntry& b) {
                  if (a.low != b.low) return a.low < b.low;
                  return proxies_[static_cast<std::size_t>(a.index)].id <
                         proxies_[static_cast<std::size_t>(b.index)].id;
              });
    newPairs_.clear();
    for (std::size_t i = 0; i < sweepOrder_.size(); ++i) {
        const Proxy& p = proxies_[static_cast<std::size_t>(sweepOrder_[i].index)];
        const float high = sweepOrder_[i].high;
        for (std::size_t j = i + 1; j < sweepOrder_.size(); ++j) {
            // Entries are sorted by low edge, so once one starts beyond this high edge, the later
            // ones do too. With [0, 2], [1, 3] and [4, 5] the first is paired with the second and
            // stops at the third. Equal edges go on to the shape test.
            if (sweepOrder_[j].low > high) break;
            const Proxy& q = proxies_[static_cast<std::size_t>(sweepOrder_[j].index)];
            // These checks come before Overlap, so shapes are compared only for pairs that could
            // report a contact.
            if (!p.moves && !q.moves) continue;
            if (!p.trigger && !q.trigger) continue;
            if (p.body && p.body == q.body) continue;
            if (!shapes2d::Overlap(p.shape, q.shape)) continue;
            // The lower id goes first, as in the stored keys, so a is the older collider.
            if (p.id < q.id)
                newPairs_.push_back({{p.id, q.id}, p.collider, q.collider});
            else
                newPairs_.push_back({{q.id, p.id}, q.collider, p.collider});
        }
    }
    // The sweep yields pairs in order of position, but the merge needs them in key order.
    std::sort(newPairs_.begin(), newPairs_.end());

    // Merge with the pairs of the last step (both sorted by key).
    merged_.clear();
    exitKeys_.clear();
    enterKeys_.clear();
    // Old keys {1,2}, {3,4} against new keys {1,2}, {2,5}: {1,2} carries on, {2,5} enters and
    // {3,4} ends. The smaller key is taken each time, so merged_ comes out sorted and can replace
    // contacts_.
    std::size_t i = 0, j = 0;
    while (i < contacts_.size() || j < newPairs_.size()) {
        if (j >= newPairs_.size() ||
            (i < contacts_.size() && contacts_[i].key < newPairs_[j].key)) {
            merged_.push_back(std::move(contacts_[i++]));
            merged_.back().ending = true;
            exitKeys_.push_back(merged_.back().key);
        } else if (i >= contacts_.size() || newPairs_[j].key < contacts_[i].key) {
            Contact c;
            c.key = newPairs_[j].key;
            c.a = newPairs_[j].a;
            c.b = newPairs_[j].b;
            merged_.push_back(std::move(c));
            enterKeys_.push_back(newPairs_[j++].key);
        } else {
            // Moving the old contact over keeps heardA and heardB, which later decide who hears
            // the exit.
            merged_.push_back(std::move(contacts_[i++]));
            merged_.back().ending = false;
            ++j;
        }
    }
    contacts_.swap(merged_);
    merged_.clear();

    // Exits first, then enters; each looked up again since listeners may end contacts.
    // Ended pairs stay in place (marked) until every callback ran: erasing one by one would
    // cost a shift of the whole list per exit.
    for (const Key& key : exitKeys_) {
        const std::ptrdiff_t at = FindContact(key);
        if (at < 0) continue;
        Contact& c = contacts_[static_cast<std::size_t>(at)];
        if (!c.ending || c.exited) continue;
        // Set before the callbacks, so that if one of them disables a collider of this pair,
        // Unregister does not send the exit again.
        c.exited = true;
        const Contact copy = c;  // the list may change under the callbacks
        DeliverExit(copy, nullptr);
    }
    for (const Key& key : enterKeys_) {
        for (int side = 0; side < 2; ++side) {
            // Looked up again for each side, because listeners of the first may have ended the
            // contact; the second side then hears nothing.
            const std::ptrdiff_t at = FindContact(key);
            if (at < 0) break;
            Contact& c = contacts_[static_cast<std::size_t>(at)];
            if (c.ending) break;
            bool& heard = side == 0 ? c.heardA : c.heardB;
            if (heard) continue;
            // Set before delivery, so a collider switched off inside its own enter hook counts
            // this side as having heard the enter when the exit is sent.
            heard = true;
            Collider2D* self = (side == 0 ? c.a : c.b).Get();
            Collider2D* other = (side == 0 ? c.b : c.a).Get();
            if (self && other) Deliver(*self, *other, true);
        }
    }
    // The callbacks are done, so ended pairs can go in one pass. remove_if keeps the order of the
    // rest, so contacts_ stays sorted.
    contacts_.erase(std::remove_if(contacts_.begin(), contacts_.end(),
                                   [](const Contact& c) { return c.exited; }),
                    contacts_.end());
}

}  // namespace engine
