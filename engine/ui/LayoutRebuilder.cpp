/*
 * Turns layout controllers into a flat list sorted by depth and sweeps it four times: sizes bottom
 * up and placement top down, first for widths, then for heights. The list comes either from
 * walking a subtree on demand or from the controllers handed in for the frame; both ways filter
 * through Add and end in Pass.
 */
#include "engine/ui/LayoutRebuilder.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/ui/LayoutGroup.h"

namespace engine {

namespace {
struct Entry {
    ILayoutController* controller;
    ILayoutElement* element;  // groups: their sizes are worked out before they are read
    int depth;
    bool self;  // a fitter: sizes its own object before groups there place children
};

int Depth(const SceneObject& o) {
    int d = 0;
    for (const SceneObject* p = o.Parent(); p; p = p->Parent()) ++d;
    return d;
}

void Add(std::vector<Entry>& out, Behaviour& b) {
    auto* controller = dynamic_cast<ILayoutController*>(&b);
    if (!controller || !b.IsActiveAndEnabled()) return;
    // The element stays null for anything but a LayoutGroup, and the measuring sweeps skip such
    // entries.
    out.push_back({controller, dynamic_cast<LayoutGroup*>(&b), Depth(b.Owner()),
                   dynamic_cast<ILayoutSelfController*>(&b) != nullptr});
}

void Pass(std::vector<Entry>& entries) {
    // Parents come before children, and at equal depth fitters before groups, so a group on the
    // same object places its children inside the size just fitted. Being stable, the sort keeps
    // the collected order among the rest.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.depth != b.depth) return a.depth < b.depth;
        return a.self && !b.self;
    });
    // Walking the sorted list backwards reaches the deepest groups first, so a parent's totals are
    // built from finished child totals.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->element) it->element->CalculateLayoutInputHorizontal();
    for (Entry& e : entries) e.controller->SetLayoutHorizontal();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->element) it->element->CalculateLayoutInputVertical();
    for (Entry& e : entries) e.controller->SetLayoutVertical();
}

void Collect(SceneObject& object, std::vector<Entry>& out) {
    // An inactive object ends the walk here, so nothing below it is laid out either.
    if (!object.ActiveInHierarchy()) return;
    for (const auto& c : object.Components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) Add(out, *b);
    for (std::size_t i = 0; i < object.ChildCount(); ++i) Collect(*object.Child(i), out);
}

// Reused from frame to frame; a pass never starts another one.
std::vector<Entry>& Scratch() {
    static std::vector<Entry> entries;
    return entries;
}
}  // namespace

void LayoutRebuilder::ForceRebuildLayoutImmediate(SceneObject& root) {
    std::vector<Entry> entries;
    Collect(root, entries);
    if (!entries.empty()) Pass(entries);
}

void LayoutRebuilder::Run(const std::vector<Ref<Behaviour>>& controllers) {
    std::vector<Entry>& entries = Scratch();
    entries.clear();
    for (const auto& ref : controllers)
        if (Behaviour* b = ref.Get()) Add(entries, *b);
    if (!entries.empty()) Pass(entries);
    // Drops the raw pointers, which may not outlive this pass, but keeps the vector's capacity for
    // the next frame.
    entries.clear();
}

}  // namespace engine
