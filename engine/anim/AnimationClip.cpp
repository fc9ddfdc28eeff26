/*
 * Collects what a clip plays: tracks that each pair a target with a curve, and events sorted by
 * time. The shorthand calls turn their keys into one curve per channel or axis and pass them to an
 * AddCurve overload, which stores the track. Every stored track or event also pushes the end of
 * the content outwards, so Length needs no search. Targets are kept as plain strings and are not
 * checked while the clip is being built.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

const char* PropertyName(Property property) {
    switch (property) {
        case Property::PositionX:
            return "position.x";
        case Property::PositionY:
            return "position.y";
        case Property::PositionZ:
            return "position.z";
        case Property::ScaleX:
            return "scale.x";
        case Property::ScaleY:
            return "scale.y";
        case Property::ScaleZ:
            return "scale.z";
        case Property::RotationZ:
            return "rotation.z";
        case Property::Active:
            return "active";
        case Property::AnchoredPositionX:
            return "anchoredPosition.x";
        case Property::AnchoredPositionY:
            return "anchoredPosition.y";
        case Property::SizeDeltaX:
            return "sizeDelta.x";
        case Property::SizeDeltaY:
            return "sizeDelta.y";
        case Property::Component:
            return "component";
    }
    // Reached only by a value outside the enumerators above. With no default case, a compiler can
    // warn when a new Property has no name here.
    return "?";
}

AnimationClip::AnimationClip(std::string name, bool loopClip)
    : loop(loopClip), name_(std::move(name)) {}

AnimationClip& AnimationClip::AddCurve(std::string path, Property property, AnimationCurve curve) {
    // This overload has nowhere to take a component type and property from, so such a track could
    // not name its target. The clip stays unchanged and the call chain goes on.
    if (property == Property::Component) {
        Log::Warning("AnimationClip '" + name_ +
                     "': a component curve needs its type and property");
        return *this;
    }
    AnimationTrack track;
    track.path = std::move(path);
    track.property = property;
    track.curve = std::move(curve);
    // Reads the end from the track because the parameter has been moved from. The end only grows:
    // a curve ending at 0.8 followed by one ending at 0.5 leaves 0.8.
    contentEnd_ = std::max(contentEnd_, track.curve.EndTime());
    tracks_.push_back(std::move(track));
    return *this;
}

AnimationClip& AnimationClip::AddCurve(std::string path, std::string componentType,
                                       std::string property, AnimationCurve curve) {
    AnimationTrack track;
    track.path = std::move(path);
    track.property = Property::Component;
    track.componentType = std::move(componentType);
    track.componentProperty = std::move(property);
    track.curve = std::move(curve);
    contentEnd_ = std::max(contentEnd_, track.curve.EndTime());
    tracks_.push_back(std::move(track));
    return *this;
}

// Keys must be given in rising time order, since slopes are taken between neighbours as listed.
// For alpha 0 at 0.4 s and 1 at 1.2 s, the slope is 1 / 0.8 = 1.25 at both ends of the segment,
// which makes the cubic a straight line. The 1e-6 floor avoids dividing by zero when two keys
// share a time.
AnimationClip& AnimationClip::AddColor(std::string path, const std::string& componentType,
                                       std::initializer_list<std::pair<float, Color>> keys,
                                       const std::string& prefix) {
    static constexpr float Color::*kChannels[4] = {&Color::r, &Color::g, &Color::b, &Color::a};
    static constexpr const char* kSuffix[4] = {".r", ".g", ".b", ".a"};
    for (int c = 0; c < 4; ++c) {
        AnimationCurve curve;
        std::vector<std::pair<float, float>> points;
        for (const auto& [t, color] : keys) points.emplace_back(t, color.*kChannels[c]);
        // Straight segments: the slope of each segment on both of its ends.
        for (std::size_t i = 0; i < points.size(); ++i) {
            const float in = i > 0 ? (points[i].second - points[i - 1].second) /
                                         std::max(1e-6f, points[i].first - points[i - 1].first)
                                   : 0;
            const float out = i + 1 < points.size()
                                  ? (points[i + 1].second - points[i].second) /
                                        std::max(1e-6f, points[i + 1].first - points[i].first)
                                  : 0;
            curve.AddKey(Keyframe{points[i].first, points[i].second, in, out});
        }
        // The default prefix gives "color.r" to "color.a", the same form that
        // AnimationBindings::RegisterColor builds; the two must agree for a binding to be found.
        AddCurve(path, componentType, prefix + kSuffix[c], std::move(curve));
    }
    return *this;
}

// AddKey with a time and a value sets flat tangents, so the movement eases in and out of every key
// instead of running at constant speed.
AnimationClip& AnimationClip::AddPosition(std::string path,
                                          std::initializer_list<std::pair<float, Vec2>> keys) {
    AnimationCurve x;
    AnimationCurve y;
    for (const auto& [t, p] : keys) {
        x.AddKey(t, p.x);
        y.AddKey(t, p.y);
    }
    // The path is copied here and moved only in the last call; moving it first would leave the
    // second track without its target.
    AddCurve(path, Property::PositionX, std::move(x));
    return AddCurve(std::move(path), Property::PositionY, std::move(y));
}

AnimationClip& AnimationClip::AddScale(std::string path,
                                       std::initializer_list<std::pair<float, Vec2>> keys) {
    AnimationCurve x;
    AnimationCurve y;
    for (const auto& [t, s] : keys) {
        x.AddKey(t, s.x);
        y.AddKey(t, s.y);
    }
    AddCurve(path, Property::ScaleX, std::move(x));
    return AddCurve(std::move(path), Property::ScaleY, std::move(y));
}

// Infinite tangents hold each value until the next key. Off at 0 and on at 0.5 s switches exactly
// at 0.5 s, while a smooth curve would already cross the 0.5 threshold at 0.25 s.
AnimationClip& AnimationClip::AddActive(std::string path,
                                        std::initializer_list<std::pair<float, bool>> keys) {
    AnimationCurve curve;
    for (const auto& [t, on] : keys)
        curve.AddKey(Keyframe{t, on ? 1.0f : 0.0f, Keyframe::kStepped, Keyframe::kStepped});
    return AddCurve(std::move(path), Property::Active, std::move(curve));
}

AnimationClip& AnimationClip::AddEvent(float time, std::string operation, OpArg argument) {
    // Written as a negation so that NaN is caught too; it would break the ordering that the search
    // below relies on.
    if (!(time >= 0)) {
        Log::Warning("AnimationClip '" + name_ + "': event '" + operation +
                     "' at a negative time moved to 0");
        time = 0;
    }
    // Finds the first strictly later event, so equal times keep their order of adding: a new event
    // at 0.5 among 0, 0.5 and 1 goes just before 1.
    auto it = std::upper_bound(events_.begin(), events_.end(), time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    events_.insert(it, AnimationEvent{time, std::move(operation), std::move(argument)});
    contentEnd_ = std::max(contentEnd_, time);
    return *this;
}

// Sets a minimum, not a cut: SetLength(1) on a clip whose last key is at 1.5 s still gives 1.5 s.
// Negative values and NaN become 0.
AnimationClip& AnimationClip::SetLength(float seconds) {
    length_ = seconds >= 0 ? seconds : 0;
    return *this;
}

float AnimationClip::Length() const {
    return std::max(length_, contentEnd_);
}

// The insertion succeeds only for a new key. The set belongs to the clip, so animators sharing the
// clip also share its warnings.
void AnimationClip::WarnOnce(const std::string& key, const std::string& line) const {
    if (warned_.insert(key).second) Log::Warning(line);
}

}  // namespace engine
