#pragma once
// Base of everything that lives in a scene (objects and their components). Each object owns a
// small token that outlives it: weak handles (Ref) read the token, so a handle to a destroyed
// object reads as absent instead of dangling.

#include <cstdint>
#include <memory>

namespace engine {

class Object;

struct ObjectToken {
    Object* object = nullptr;  // null once the object is destroyed
};

class Object {
public:
    Object();
    virtual ~Object();
    // A copy is a new object: it gets its own token and id.
    Object(const Object&);
    Object& operator=(const Object&) = delete;

    std::uint64_t InstanceId() const { return id_; }
    const std::shared_ptr<ObjectToken>& Token() const { return token_; }

    // True once Destroy has been requested; the object still works until the end of the frame.
    bool IsDestroyRequested() const { return destroyRequested_; }

private:
    friend class Engine;
    friend class SceneObject;
    std::shared_ptr<ObjectToken> token_;
    std::uint64_t id_;
    bool destroyRequested_ = false;
};

}  // namespace engine
