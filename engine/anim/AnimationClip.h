#pragma once
// A clip: curves that drive properties of objects below the animator's object (by relative
// path, "" for the object itself) and events that call operations by name at clip times.
// Clips are built in code by the content and shared between every copy that plays them.
//
//   auto clip = std::make_shared<AnimationClip>("PopUpOpen");
//   clip->AddCurve("Body", Property::ScaleX, AnimationCurve::EaseInOut(0, 0, 0.3f, 1));
//   clip->AddCurve("Body", "Image", "color.a", AnimationCurve::Linear(0, 0, 0.3f, 1));
//   clip->AddEvent(0.3f, "EnableButtons");

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Math.h"
#include "engine/core/Operations.h"

namespace engine {

// What a track drives. Transform values are local; Active is a step curve (above 0.5 = active).
// Component properties go through the binding registry (AnimationBindings).
enum class Property {
    PositionX,
    PositionY,
    PositionZ,
    ScaleX,
    ScaleY,
    ScaleZ,
    RotationZ,  // degrees
    Active,
    AnchoredPositionX,  // UI objects: the rect's anchored position (local position otherwise)
    AnchoredPositionY,
    SizeDeltaX,  // UI objects only
    SizeDeltaY,
    Component,  // componentType + componentProperty
};

const char* PropertyName(Property property);

struct AnimationTrack {
    std::string path;
    Property property = Property::PositionX;
    std::string componentType;      // Property::Component only
    std::string componentProperty;  // Property::Component only
    AnimationCurve curve;
};

struct AnimationEvent {
    float time = 0;
    std::string operation;
    OpArg argument;
};

class AnimationClip {
public:
    explicit AnimationClip(std::string name = "Clip", bool loop = false);
    AnimationClip(const AnimationClip&) = delete;
    AnimationClip& operator=(const AnimationClip&) = delete;

    const std::string& Name() const { return name_; }
    bool loop = false;
    float frameRate = 60;

    // The builder calls return the clip so they chain.
    AnimationClip& AddCurve(std::string path, Property property, AnimationCurve curve);
    AnimationClip& AddCurve(std::string path, std::string componentType, std::string property,
                            AnimationCurve curve);
    // Four linear curves ("<prefix>.r" .. ".a") through the given colours.
    AnimationClip& AddColor(std::string path, const std::string& componentType,
                            std::initializer_list<std::pair<float, Color>> keys,
                            const std::string& prefix = "color");
    // Shorthands over the transform (x and y together; z is left alone).
    AnimationClip& AddPosition(std::string path,
                               std::initializer_list<std::pair<float, Vec2>> keys);
    AnimationClip& AddScale(std::string path, std::initializer_list<std::pair<float, Vec2>> keys);
    // An active flag that changes at the given times.
    AnimationClip& AddActive(std::string path, std::initializer_list<std::pair<float, bool>> keys);
    AnimationClip& AddEvent(float time, std::string operation, OpArg argument = {});

    // The clip lasts until its last key or event, or at least this long (a held end).
    AnimationClip& SetLength(float seconds);
    float Length() const;

    const std::vector<AnimationTrack>& Tracks() const { return tracks_; }
    // In time order (events at the same time keep the order they were added in).
    const std::vector<AnimationEvent>& Events() const { return events_; }

    // Logs the line once per clip and key (missing targets are reported once, not per frame).
    void WarnOnce(const std::string& key, const std::string& line) const;

private:
    std::string name_;
    std::vector<AnimationTrack> tracks_;
    std::vector<AnimationEvent> events_;
    float length_ = 0;
    float contentEnd_ = 0;
    mutable std::set<std::string> warned_;
};

using AnimationClipPtr = std::shared_ptr<AnimationClip>;

}  // namespace engine
