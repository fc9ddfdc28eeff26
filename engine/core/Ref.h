#pragma once
// Weak handle to a scene object or component. Reads as absent once the target is destroyed
// (also when its scene is unloaded). Keep these, not raw pointers, across frames.

#include <memory>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT: a null handle
    Ref(T* target) {        // NOLINT: handles are made from pointers everywhere
        if (target) token_ = static_cast<const Object*>(target)->Token();
    }
    Ref(T& target) : Ref(&target) {}  // NOLINT
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}  // NOLINT

    T* Get() const {
        if (!token_ || !token_->object) return nullptr;
        return static_cast<T*>(token_->object);
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsAlive() const { return Get() != nullptr; }
    void Reset() { token_.reset(); }

    // Same target (two absent handles are equal too).
    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    std::shared_ptr<ObjectToken> token_;
};

// Dynamic downcast of a handle.
template <typename T, typename U>
Ref<T> RefCast(const Ref<U>& ref) {
    return Ref<T>(dynamic_cast<T*>(ref.Get()));
}

}  // namespace engine
