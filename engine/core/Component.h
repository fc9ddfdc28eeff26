#pragma once
// Components are owned by their scene object. Behaviours add an enabled flag, lifecycle hooks,
// operations by name, timed sequences and delayed calls.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/Object.h"
#include "engine/core/Operations.h"
#include "engine/core/Ref.h"

namespace engine {

class SceneObject;
class Transform;
class Collider2D;
class TimedSequence;

// Original → copy, filled by Instantiate so copied components can point references that lay
// inside the copied subtree at the copies.
class CloneMap {
public:
    void Add(const Object* original, Object* copy) { map_[original] = copy; }
    Object* Find(const Object* original) const {
        auto it = map_.find(original);
        return it == map_.end() ? nullptr : it->second;
    }
    // The copy of the target when it lies in the copied subtree, else the target itself.
    template <typename T>
    Ref<T> Remap(const Ref<T>& ref) const {
        T* target = ref.Get();
        if (!target) return ref;
        if (Object* copy = Find(static_cast<const Object*>(target))) return Ref<T>(static_cast<T*>(copy));
        return ref;
    }

private:
    std::unordered_map<const Object*, Object*> map_;
};

class Component : public Object {
public:
    Component() = default;
    Component(const Component& other) : Object(other) {}
    ~Component() override = default;

    SceneObject& Owner() const { return *owner_; }
    SceneObject* OwnerPtr() const { return owner_; }
    Transform& GetTransform() const;
    const std::string& Name() const;  // the owner's name

    virtual std::unique_ptr<Component> Clone() const = 0;
    virtual std::string TypeName() const = 0;
    virtual void RemapReferences(const CloneMap&) {}

    template <typename T>
    T* GetComponent() const;

protected:
    // Called once the component sits on its object (before any lifecycle hook).
    virtual void OnAttached() {}

private:
    friend class SceneObject;
    SceneObject* owner_ = nullptr;
};

// Readable type name of a class without its namespaces (demangled once).
std::string DemangledTypeName(const std::type_info& info);

// Gives a plain component class its clone and type name.
template <typename Derived, typename Base = Component>
class ComponentOf : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    std::string TypeName() const override {
        static const std::string name = DemangledTypeName(typeid(Derived));
        return name;
    }
};

}  // namespace engine
