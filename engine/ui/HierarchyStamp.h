#pragma once
// A cheap check that an object's ancestors are as they were: the chain of objects from it up to
// its root, each with its components. UI components cache what they look up the tree (their
// canvas, canvas groups, masks) and look again only when the stamp no longer matches: after a
// reparent, or a component added to or removed from any ancestor. Checking reads pointers and
// ids only; no casts.

#include <cstdint>
#include <vector>

namespace engine {

class SceneObject;

class HierarchyStamp {
public:
    HierarchyStamp() = default;
    // A copied component starts without a stamp.
    HierarchyStamp(const HierarchyStamp&) {}
    HierarchyStamp& operator=(const HierarchyStamp&) {
        Clear();
        return *this;
    }

    bool Matches(const SceneObject* start) const;
    void Take(const SceneObject* start);
    void Clear() {
        links_.clear();
        taken_ = false;
    }

private:
    struct Link {
        const SceneObject* object;
        std::uint64_t objectId;
        std::uint64_t componentIds;  // sum of the component ids: changes with any add or remove
        std::size_t componentCount;
    };
    static Link Of(const SceneObject& object);
    std::vector<Link> links_;
    bool taken_ = false;
};

}  // namespace engine
