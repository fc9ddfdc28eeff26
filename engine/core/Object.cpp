/*
 * Ids count up from 1; the destructor nulls the token's pointer, so holders of the token see the
 * object gone.
 */
#include "engine/core/Object.h"

namespace engine {

namespace {
std::uint64_t NextId() {
    static std::uint64_t next = 1;
    return next++;
}
}  // namespace

Object::Object() : token_(std::make_shared<ObjectToken>(ObjectToken{this})), id_(NextId()) {}

Object::Object(const Object&) : Object() {}

Object::~Object() { token_->object = nullptr; }

}  // namespace engine
