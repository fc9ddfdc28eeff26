/*
 * Take records one link for each object from the start up to its root, and Matches walks the chain
 * again, stopping at the first difference.
 */
#include "engine/ui/HierarchyStamp.h"

#include "engine/core/SceneObject.h"

namespace engine {

HierarchyStamp::Link HierarchyStamp::Of(const SceneObject& object) {
    std::uint64_t ids = 0;
    // The sum ignores component order and may wrap around. Matches repeats this formula, so both
    // must change together.
    for (const auto& c : object.Components()) ids += c->InstanceId() * 0x9E3779B97F4A7C15ull;
    return {&object, object.InstanceId(), ids, object.Components().size()};
}

bool HierarchyStamp::Matches(const SceneObject* start) const {
    // A separate flag is needed because taking a null start leaves a valid stamp with no links.
    if (!taken_) return false;
    std::size_t i = 0;
    for (const SceneObject* o = start; o; o = o->Parent(), ++i) {
        if (i >= links_.size()) return false;
        const Link& l = links_[i];
        // The pointer is compared, never followed; the id catches a new object at an old address.
        if (l.object != o || l.objectId != o->InstanceId() ||
            l.componentCount != o->Components().size())
            return false;
        std::uint64_t ids = 0;
        for (const auto& c : o->Components()) ids += c->InstanceId() * 0x9E3779B97F4A7C15ull;
        if (ids != l.componentIds) return false;
    }
    // Catches a chain that is now shorter than the recorded one.
    return i == links_.size();
}

void HierarchyStamp::Take(const SceneObject* start) {
    links_.clear();
    for (const SceneObject* o = start; o; o = o->Parent()) links_.push_back(Of(*o));
    taken_ = true;
}

}  // namespace engine
