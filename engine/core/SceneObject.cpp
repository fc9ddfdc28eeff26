/*
 * Maintains a tree of named nodes that own their children and components, and wakes or deactivates
 * subtrees as the tree changes. Ownership travels as a unique_ptr: DetachFromParent takes a node
 * out of its parent's or scene's list, and SetParent and DontDestroyOnLoad place it in another.
 * Both compare ActiveInHierarchy before and after the move, and turn to the engine for hooks only
 * once links and scene pointers are in place. Copies are built detached by CloneTree, get their
 * references remapped in CloneDetached, and are woken by Instantiate after they join a scene.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace engine {

SceneObject::SceneObject(std::string name) : name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() {
    // Children first, then components; tokens go null as each object dies.
    children_.clear();
    // Cleared here because transform_ and rect_ are declared later, so plain member destruction
    // would remove them before the components that may still use them.
    components_.clear();
}

std::unique_ptr<SceneObject> SceneObject::CreateDetached(std::string name) {
    return std::unique_ptr<SceneObject>(new SceneObject(std::move(name)));
}

// Needs the flag of this node and of every ancestor, and a loaded scene at the root. Under a
// detached root the answer is false, which keeps hooks from running on templates.
bool SceneObject::ActiveInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent_) {
        if (!o->activeSelf_) return false;
        if (!o->parent_) return o->scene_ && o->scene_->IsLoaded();
    }
    return false;
}

// Ignores the scene, so GetComponentsInChildren can also search templates, for which
// ActiveInHierarchy is false.
bool SceneObject::ActiveInHierarchyOrDetached() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    Engine* engine = Engine::CurrentOrNull();
    if (!active) {
        // Read before the flag is cleared, as it would be false afterwards. A node already
        // inactive through an ancestor is not deactivated again.
        const bool wasActive = ActiveInHierarchy();
        activeSelf_ = false;
        if (wasActive && engine) engine->DeactivateSubtree(*this);
    } else {
        activeSelf_ = true;
        // Nothing wakes while an ancestor is still inactive or the tree is detached.
        if (ActiveInHierarchy() && engine) engine->ActivateSubtree(*this);
    }
}

SceneObject& SceneObject::Root() {
    SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return *o;
}

SceneObject* SceneObject::Child(std::size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

int SceneObject::SiblingIndex() const {
    if (parent_) {
        const auto& siblings = parent_->children_;
        for (std::size_t i = 0; i < siblings.size(); ++i)
            if (siblings[i].get() == this) return static_cast<int>(i);
        return -1;
    }
    return scene_ ? scene_->RootIndex(*this) : 0;
}

void SceneObject::SetSiblingIndex(int index) {
    if (!parent_ && !scene_) return;  // a detached root has no siblings
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == this; });
    if (it == list.end()) return;
    auto self = std::move(*it);
    list.erase(it);
    // Clamped after the removal, so index is the final position: with A, B, C, moving A to 2
    // leaves B, C, allows 0 to 2 and gives B, C, A.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, std::move(self));
}

// Far beyond a real child count, so the clamp turns it into the end of the list.
void SceneObject::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void SceneObject::SetAsFirstSibling() { SetSiblingIndex(0); }

SceneObject& SceneObject::AddChild(std::string name) {
    auto child = std::unique_ptr<SceneObject>(new SceneObject(std::move(name)));
    SceneObject& ref = *child;
    child->parent_ = this;
    child->scene_ = scene_;
    child->layer_ = layer_;
    children_.push_back(std::move(child));
    return ref;  // nothing to wake yet: its components wake as they are added

}

void SceneObject::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& c : children_) c->SetSceneRecursive(scene);
}

std::unique_ptr<SceneObject> SceneObject::DetachFromParent() {
    if (parent_) {
        auto& siblings = parent_->children_;
        auto it = std::find_if(siblings.begin(), siblings.end(),
                               [&](const auto& p) { return p.get() == this; });
        if (it == siblings.end()) return nullptr;
        auto self = std::move(*it);
        siblings.erase(it);
        // scene_ is left set, because SetParent(nullptr) still reads it to choose the target
        // scene.
        parent_ = nullptr;
        return self;
    }
    if (scene_) return scene_->ReleaseRoot(*this);
    return nullptr;
}

void SceneObject::SetParent(SceneObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // IsChildOf is also true for the object itself, so this refuses self-parenting too. A cycle
    // would make the walks up through parent_ endless.
    if (newParent && newParent->IsChildOf(*this)) {
        Log::Error("Can't move " + Path() + " under its own descendant " + newParent->Path());
        return;
    }
    // Activity and world pose are read while the old parent is still linked, since they depend on
    // it.
    const bool wasActive = ActiveInHierarchy();
    const Vec3 worldPos = transform_.Position();
    const float worldRot = transform_.Rotation();
    const Vec3 worldScale = transform_.LossyScale();

    std::unique_ptr<SceneObject> self = DetachFromParent();
    if (!self) {
        Log::Error("SetParent on " + name_ + ", which has no owner (a detached root)");
        return;
    }
    if (newParent) {
        parent_ = newParent;
        SetSceneRecursive(newParent->scene_);
        newParent->children_.push_back(std::move(self));
    } else {
        Engine* engine = Engine::CurrentOrNull();
        // A child moved to the root stays in its own scene. The active scene is used only when it
        // had none, as under a template.
        Scene* target = scene_ ? scene_ : (engine ? engine->Scenes().ActiveScene() : nullptr);
        if (!target) {
            Log::Error("SetParent(null) on " + name_ + " with no scene to hold it");
            return;  // the object is lost with `self` here; only possible without any scene
        }
        SetSceneRecursive(target);
        target->AdoptRoot(std::move(self));
    }
    transform_.MarkDirty();
    if (worldPositionStays) {
        const Vec3 ps = newParent ? newParent->GetTransform().LossyScale() : Vec3{1, 1, 1};
        transform_.SetPosition(worldPos);
        transform_.SetRotation(worldRot);
        // World scale divided by the new parent's: 2 under a parent of 4 gives a local 0.5. An
        // axis on which the parent's scale is zero gets 0 instead of a division by zero.
        transform_.SetLocalScale({ps.x != 0 ? worldScale.x / ps.x : 0,
                                  ps.y != 0 ? worldScale.y / ps.y : 0,
                                  ps.z != 0 ? worldScale.z / ps.z : 0});
    }
    // Hooks come last, when the tree is consistent, and only on a change: a move between two
    // active parents triggers neither call.
    const bool nowActive = ActiveInHierarchy();
    if (Engine* engine = Engine::CurrentOrNull()) {
        if (!wasActive && nowActive) engine->ActivateSubtree(*this);
        if (wasActive && !nowActive) engine->DeactivateSubtree(*this);
    }
}

// Takes the first child that matches each step and never goes back: if two children are named A
// and only the second holds B, "A/B" gives null. An empty path returns this object.
SceneObject* SceneObject::Find(std::string_view path) const {
    const SceneObject* current = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view step = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Leading and doubled slashes yield empty steps, so "/A//B" finds the same object as
        // "A/B".
        if (step.empty()) continue;
        const SceneObject* next = nullptr;
        for (const auto& c : current->children_)
            if (c->name_ == step) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        current = next;
    }
    return const_cast<SceneObject*>(current);
}

// Searches each child's subtree before the next sibling, so a deep match under the first child
// wins over the second child itself. This object's own name is not tested.
SceneObject* SceneObject::FindDeep(std::string_view name) const {
    for (const auto& c : children_) {
        if (c->name_ == name) return c.get();
        if (SceneObject* found = c->FindDeep(name)) return found;
    }
    return nullptr;
}

bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (o == &ancestor) return true;
    return false;
}

std::string SceneObject::Path() const {
    std::string path = name_;
    for (const SceneObject* o = parent_; o; o = o->parent_) path = o->name_ + "/" + path;
    return path;
}

RectTransform& SceneObject::AddRectTransform() {
    if (!rect_) {
        // The first call carries over x and y of the local position; later calls return the
        // existing rect unchanged.
        const Vec3 p = transform_.localPosition_;
        rect_ = std::make_unique<RectTransform>(*this);
        rect_->SetLocalPositionXY(p.xy());
    }
    return *rect_;
}

// The component has its owner and its place in the list before OnAttached runs, so it can already
// look up its siblings there.
void SceneObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.owner_ = this;
    components_.push_back(std::move(component));
    c.OnAttached();
    if (auto* b = dynamic_cast<Behaviour*>(&c)) {
        Engine* engine = Engine::CurrentOrNull();
        if (engine && ActiveInHierarchy()) {
            if (!b->awoken_) {
                b->awoken_ = true;
                engine->RunHook(*b, "Awake", [b] { b->Awake(); });
            }
            // Tested afresh because Awake may have disabled or destroyed the behaviour or
            // deactivated the object. A behaviour that starts disabled gets Awake but not
            // OnEnable.
            if (b->enabled_ && !b->enabledCalled_ && !b->destroyed_ && ActiveInHierarchy()) {
                b->enabledCalled_ = true;
                engine->RunHook(*b, "OnEnable", [b] { b->OnEnable(); });
            }
        }
    }
}

// References inside the copy are not remapped here, unlike in CloneDetached.
Component& SceneObject::AddComponentCopy(const Component& original) {
    auto copy = original.Clone();
    Component& ref = *copy;
    Attach(std::move(copy));
    return ref;
}

std::unique_ptr<Component> SceneObject::RemoveComponent(Component& component) {
    auto it = std::find_if(components_.begin(), components_.end(),
                           [&](const auto& p) { return p.get() == &component; });
    if (it == components_.end()) return nullptr;
    auto owned = std::move(*it);
    components_.erase(it);
    return owned;
}

int SceneObject::SendMessage(std::string_view operation, const OpArg& arg) {
    // Collected first because an operation may add or remove components, which would break a loop
    // over components_. A receiver destroyed meanwhile reads as null and is skipped; one added
    // meanwhile is not called.
    std::vector<Ref<Behaviour>> receivers;
    for (const auto& c : components_)
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) receivers.emplace_back(b);
    int called = 0;
    Engine* engine = Engine::CurrentOrNull();
    for (auto& r : receivers) {
        Behaviour* b = r.Get();
        if (!b || !b->HasOperation(operation)) continue;
        ++called;
        if (engine)
            engine->RunHook(*b, "operation", [&] { b->CallOperation(operation, arg); });
        else
            b->CallOperation(operation, arg);
    }
    return called;
}

void SceneObject::Walk(const std::function<bool(SceneObject&)>& visit) {
    if (!visit(*this)) return;
    // Uses an index and rereads the size, so children the visitor appends neither invalidate the
    // loop nor get missed.
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->Walk(visit);
}

// --- Copies ----------------------------------------------------------------------------------

std::unique_ptr<SceneObject> SceneObject::CloneTree(const SceneObject& original, CloneMap& map,
                                                    std::vector<Component*>& copies) {
    auto copy = std::unique_ptr<SceneObject>(new SceneObject(original.name_));
    map.Add(&original, copy.get());
    copy->layer_ = original.layer_;
    copy->tag_ = original.tag_;
    copy->activeSelf_ = original.activeSelf_;
    if (original.rect_) {
        copy->rect_ = std::make_unique<RectTransform>(*copy);
        copy->rect_->CopyFrom(*original.rect_);
    }
    copy->transform_.CopyLocalFrom(original.transform_);
    for (const auto& child : original.children_) {
        auto cc = CloneTree(*child, map, copies);
        cc->parent_ = copy.get();
        copy->children_.push_back(std::move(cc));
    }
    // Components after the children, so a copied component may look below itself when it is
    // attached; nothing runs yet since the copy is detached.
    for (const auto& c : original.components_) {
        auto cc = c->Clone();
        map.Add(c.get(), cc.get());
        copies.push_back(cc.get());
        copy->Attach(std::move(cc));
    }
    return copy;
}

std::unique_ptr<SceneObject> CloneDetached(const SceneObject& original) {
    CloneMap map;
    std::vector<Component*> copies;
    auto copy = SceneObject::CloneTree(original, map, copies);
    // Waits until the whole tree is in the map, because a component may refer to an object that
    // was copied after it.
    for (Component* c : copies) c->RemapReferences(map);
    return copy;
}

SceneObject& Instantiate(const SceneObject& original, SceneObject* parent, bool worldPositionStays) {
    Engine& engine = Engine::Current();
    auto copy = CloneDetached(original);
    SceneObject& ref = *copy;
    // Only the position can be kept; unlike SetParent, rotation and scale are not restored to
    // their world values.
    const Vec3 worldPos = original.GetTransform().Position();
    if (parent) {
        copy->parent_ = parent;
        copy->SetSceneRecursive(parent->scene_);
        parent->children_.push_back(std::move(copy));
    } else {
        Scene* scene = engine.Scenes().ActiveScene();
        if (!scene) scene = &engine.Scenes().PersistentScene();
        copy->SetSceneRecursive(scene);
        scene->AdoptRoot(std::move(copy));
    }
    ref.transform_.MarkDirty();
    if (worldPositionStays) ref.transform_.SetPosition(worldPos);
    // Woken after placement, so Awake and OnEnable see the final parent, scene and position.
    if (ref.ActiveInHierarchy()) engine.ActivateSubtree(ref);
    return ref;
}

void Destroy(Object& target, float delaySeconds) {
    if (Engine* e = Engine::CurrentOrNull()) e->Destroy(target, delaySeconds);
}

void DestroyImmediate(Object& target) {
    if (Engine* e = Engine::CurrentOrNull()) e->DestroyImmediate(target);
}

void DontDestroyOnLoad(SceneObject& object) {
    Engine& engine = Engine::Current();
    if (object.Parent()) {
        Log::Warning("DontDestroyOnLoad only works for root objects: " + object.Path());
        return;
    }
    Scene& persistent = engine.Scenes().PersistentScene();
    if (object.GetScene() == &persistent) return;
    // An object that was active in its old scene is already awake and must not be activated a
    // second time.
    const bool wasActive = object.ActiveInHierarchy();
    std::unique_ptr<SceneObject> self = object.DetachFromParent();
    // A detached root has no owner to release it, so it is left as it was.
    if (!self) return;
    object.SetSceneRecursive(&persistent);
    persistent.AdoptRoot(std::move(self));
    if (!wasActive && object.ActiveInHierarchy()) engine.ActivateSubtree(object);
}

}  // namespace engine
