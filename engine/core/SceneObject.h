#pragma once
// A node of the scene tree: name, active flag, parent, ordered children, transform, optional
// rect transform (UI), components. Children are owned by their parent, roots by their scene.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

class SceneObject final : public Object {
public:
    // A detached object belongs to no scene (a template); it never runs hooks until it is
    // copied into a scene or attached to an object of one.
    static std::unique_ptr<SceneObject> CreateDetached(std::string name);
    ~SceneObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }

    // --- Activation -------------------------------------------------------------------
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    // --- Hierarchy ---------------------------------------------------------------------
    SceneObject* Parent() const { return parent_; }
    Scene* GetScene() const { return scene_; }
    SceneObject& Root();
    std::size_t ChildCount() const { return children_.size(); }
    SceneObject* Child(std::size_t index) const;
    const std::vector<std::unique_ptr<SceneObject>>& Children() const { return children_; }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();

    // Creates a new child (last sibling). Active by default.
    SceneObject& AddChild(std::string name);
    // Moves this object under another one (or to the scene root with null). World position
    // stays unless told otherwise.
    void SetParent(SceneObject* newParent, bool worldPositionStays = true);

    // Slash-separated path of child names ("AnimationHolder/Body/ButtonExit"); includes
    // inactive objects. Null when any step is missing.
    SceneObject* Find(std::string_view path) const;
    // First descendant (depth first) with this name.
    SceneObject* FindDeep(std::string_view name) const;
    bool IsChildOf(const SceneObject& ancestor) const;  // true for itself too
    // "Canvas/PopUps/PopUpRate" from the scene root.
    std::string Path() const;

    // --- Transform ---------------------------------------------------------------------
    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }
    bool HasRectTransform() const { return rect_ != nullptr; }
    RectTransform* GetRectTransform() const { return rect_.get(); }
    RectTransform& AddRectTransform();

    // --- Components --------------------------------------------------------------------
    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }
    Component& AddComponentCopy(const Component& original);

    template <typename T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (T* t = GetComponent<T>()) return t;
        for (const auto& child : children_) {
            if (!includeInactive && !child->ActiveSelf()) continue;
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <typename T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // Calls the named operation on every behaviour of this object that has it; returns how
    // many did.
    int SendMessage(std::string_view operation, const OpArg& arg = {});

    // Visits this object and its descendants, pre-order; return false from the visitor to
    // skip an object's children.
    void Walk(const std::function<bool(SceneObject&)>& visit);

private:
    friend class Scene;
    friend class Engine;
    friend class Behaviour;
    friend SceneObject& Instantiate(const SceneObject&, SceneObject*, bool);
    friend std::unique_ptr<SceneObject> CloneDetached(const SceneObject&);
    friend void DontDestroyOnLoad(SceneObject&);
    explicit SceneObject(std::string name);
    static std::unique_ptr<SceneObject> CloneTree(const SceneObject& original, CloneMap& map,
                                                  std::vector<Component*>& copies);

    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !ActiveInHierarchyOrDetached()) return;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (const auto& child : children_)
            if (includeInactive || child->ActiveSelf()) child->CollectInChildren<T>(out, includeInactive);
    }
    bool ActiveInHierarchyOrDetached() const;
    void Attach(std::unique_ptr<Component> component);
    void SetSceneRecursive(Scene* scene);
    std::unique_ptr<SceneObject> DetachFromParent();
    std::unique_ptr<Component> RemoveComponent(Component& component);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool destroying_ = false;
    SceneObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Transform transform_;
    std::unique_ptr<RectTransform> rect_;
};

template <typename T>
T* Component::GetComponent() const {
    return owner_ ? owner_->GetComponent<T>() : nullptr;
}

// Copies an object's whole subtree with its components. The copy goes under `parent` (or to the
// root of the active scene) and wakes up at once if it lands active in a loaded scene.
SceneObject& Instantiate(const SceneObject& original, SceneObject* parent = nullptr,
                         bool worldPositionStays = false);
// A detached copy (for templates built from templates).
std::unique_ptr<SceneObject> CloneDetached(const SceneObject& original);

// Destroys at the end of the frame (or after a delay, in scaled seconds).
void Destroy(Object& target, float delaySeconds = 0);
// Destroys now. Refused (and deferred to the frame's end) while the target's own hooks run.
void DestroyImmediate(Object& target);
// Moves a root object into the scene that survives scene loads.
void DontDestroyOnLoad(SceneObject& object);

}  // namespace engine
