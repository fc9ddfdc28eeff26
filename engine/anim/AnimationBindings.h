#pragma once
// Which component properties clips can animate. Each binding is keyed by a component type name
// and a property name ("SpriteRenderer", "color.a") and knows how to find that component on an
// object and read or write the value as a float. Modules register their own; the render and UI
// ones are registered by the animation module itself.
//
//   AnimationBindings::RegisterFloat<Image>("Image", "fillAmount",
//       [](const Image& i) { return i.fillAmount; }, [](Image& i, float v) { i.fillAmount = v; });

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

namespace engine {

struct FloatBinding {
    std::string typeName;
    std::string property;
    std::function<Component*(const SceneObject&)> find;
    std::function<float(const Component&)> get;
    std::function<void(Component&, float)> set;
};

class AnimationBindings {
public:
    // T is the C++ class (derived classes match too: a "Graphic" binding animates an Image).
    // Registering the same type and property again replaces the binding.
    template <typename T>
    static void RegisterFloat(std::string typeName, std::string property,
                              std::function<float(const T&)> get,
                              std::function<void(T&, float)> set) {
        FloatBinding b;
        b.typeName = std::move(typeName);
        b.property = std::move(property);
        b.find = [](const SceneObject& o) -> Component* { return o.GetComponent<T>(); };
        b.get = [get = std::move(get)](const Component& c) {
            return get(static_cast<const T&>(c));
        };
        b.set = [set = std::move(set)](Component& c, float v) { set(static_cast<T&>(c), v); };
        Register(std::move(b));
    }

    // Registers "<prefix>.r", ".g", ".b" and ".a" over a colour property.
    template <typename T>
    static void RegisterColor(const std::string& typeName, const std::string& prefix,
                              std::function<Color(const T&)> get,
                              std::function<void(T&, Color)> set) {
        RegisterChannel<T>(typeName, prefix + ".r", get, set, &Color::r);
        RegisterChannel<T>(typeName, prefix + ".g", get, set, &Color::g);
        RegisterChannel<T>(typeName, prefix + ".b", get, set, &Color::b);
        RegisterChannel<T>(typeName, prefix + ".a", get, set, &Color::a);
    }

    static void Register(FloatBinding binding);
    // Null when nothing is registered under that type and property.
    static const FloatBinding* Find(std::string_view typeName, std::string_view property);

private:
    template <typename T>
    static void RegisterChannel(const std::string& typeName, std::string property,
                                const std::function<Color(const T&)>& get,
                                const std::function<void(T&, Color)>& set, float Color::*channel) {
        RegisterFloat<T>(
            typeName, std::move(property), [get, channel](const T& t) { return get(t).*channel; },
            [get, set, channel](T& t, float v) {
                Color c = get(t);
                c.*channel = v;
                set(t, c);
            });
    }
};

}  // namespace engine
