#pragma once
// Multicast events. A handler has an identity (target + member function, or a plain function,
// or an explicit key), so Remove drops one matching subscription and the same handler may be
// added twice. Raising walks a snapshot: handlers added or removed during a raise take effect
// from the next raise. Handlers whose target object is destroyed are skipped and dropped.

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

template <typename... Args>
class Event {
public:
    // A member function of an object; destroyed engine objects are skipped.
    template <typename T>
    void Add(T* target, void (T::*fn)(Args...)) {
        Handler h;
        h.target = target;
        h.key = KeyOf(fn);
        if constexpr (std::is_base_of_v<Object, T>) h.life = static_cast<const Object*>(target)->Token();
        h.call = [target, fn](Args... args) { (target->*fn)(args...); };
        handlers_.push_back(std::move(h));
    }
    template <typename T>
    void Remove(T* target, void (T::*fn)(Args...)) {
        RemoveMatching(target, KeyOf(fn));
    }
    // A plain function.
    void Add(void (*fn)(Args...)) {
        Handler h;
        h.key = KeyOf(fn);
        h.call = fn;
        handlers_.push_back(std::move(h));
    }
    void Remove(void (*fn)(Args...)) { RemoveMatching(nullptr, KeyOf(fn)); }
    // Anything callable, identified by (owner, key) for removal.
    void Add(const void* owner, int key, std::function<void(Args...)> fn) {
        Handler h;
        h.target = owner;
        h.key = {};
        std::memcpy(h.key.data(), &key, sizeof key);
        h.key[sizeof(Key) - 1] = 1;  // keeps explicit keys apart from function keys
        h.call = std::move(fn);
        handlers_.push_back(std::move(h));
    }
    void Remove(const void* owner, int key) {
        Key k{};
        std::memcpy(k.data(), &key, sizeof key);
        k[sizeof(Key) - 1] = 1;
        RemoveMatching(owner, k);
    }

    void Clear() { handlers_.clear(); }
    bool HasHandlers() const {
        return std::any_of(handlers_.begin(), handlers_.end(), [](const Handler& h) { return h.Alive(); });
    }
    std::size_t HandlerCount() const { return handlers_.size(); }

    void Raise(Args... args) {
        // Dead handlers go first: after the handlers have run, this event itself may be gone
        // (a handler may destroy the object that owns it), so nothing touches it then.
        std::erase_if(handlers_, [](const Handler& h) { return !h.Alive(); });
        const std::vector<Handler> snapshot = handlers_;
        for (const Handler& h : snapshot)
            if (h.Alive()) h.call(args...);
    }
    void operator()(Args... args) { Raise(args...); }

private:
    using Key = std::array<unsigned char, 2 * sizeof(void*) + 1>;
    struct Handler {
        const void* target = nullptr;
        Key key{};
        std::shared_ptr<ObjectToken> life;  // set for engine objects
        std::function<void(Args...)> call;
        bool Alive() const { return !life || life->object != nullptr; }
    };
    template <typename F>
    static Key KeyOf(F fn) {
        static_assert(sizeof(F) <= sizeof(Key) - 1, "member pointer too large");
        Key k{};
        std::memcpy(k.data(), &fn, sizeof(F));
        return k;
    }
    void RemoveMatching(const void* target, const Key& key) {
        // The last matching subscription goes, as with multicast delegates.
        for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it)
            if (it->target == target && it->key == key) {
                handlers_.erase(std::next(it).base());
                return;
            }
    }

    std::vector<Handler> handlers_;
};

}  // namespace engine
