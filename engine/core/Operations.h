#pragma once
// Operations by name: each behaviour class lists the operations that animation events, delayed
// calls, button bindings and scene data may call by name, each with at most one argument.

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>

#include "engine/core/Ref.h"

namespace engine {

class SceneObject;

// The one optional argument: nothing, an int, a float, a text or an object.
using OpArg = std::variant<std::monostate, int, float, std::string, Ref<Object>>;

int OpArgToInt(const OpArg& arg);
float OpArgToFloat(const OpArg& arg);
std::string OpArgToString(const OpArg& arg);
Object* OpArgToObject(const OpArg& arg);
std::string DescribeOpArg(const OpArg& arg);

template <typename Owner>
class OperationTable {
public:
    using Call = std::function<void(Owner&, const OpArg&)>;

    void Add(std::string name, void (Owner::*fn)()) {
        calls_[std::move(name)] = [fn](Owner& o, const OpArg&) { (o.*fn)(); };
    }
    void Add(std::string name, void (Owner::*fn)(int)) {
        calls_[std::move(name)] = [fn](Owner& o, const OpArg& a) { (o.*fn)(OpArgToInt(a)); };
    }
    void Add(std::string name, void (Owner::*fn)(float)) {
        calls_[std::move(name)] = [fn](Owner& o, const OpArg& a) { (o.*fn)(OpArgToFloat(a)); };
    }
    void Add(std::string name, void (Owner::*fn)(bool)) {
        calls_[std::move(name)] = [fn](Owner& o, const OpArg& a) { (o.*fn)(OpArgToInt(a) != 0); };
    }
    void Add(std::string name, void (Owner::*fn)(std::string)) {
        calls_[std::move(name)] = [fn](Owner& o, const OpArg& a) { (o.*fn)(OpArgToString(a)); };
    }
    void Add(std::string name, void (Owner::*fn)(const std::string&)) {
        calls_[std::move(name)] = [fn](Owner& o, const OpArg& a) { (o.*fn)(OpArgToString(a)); };
    }
    // An object argument: the operation receives it cast to its parameter type (null if the
    // argument is absent or of another type).
    template <typename T>
        requires std::is_base_of_v<Object, T>
    void Add(std::string name, void (Owner::*fn)(T*)) {
        calls_[std::move(name)] = [fn](Owner& o, const OpArg& a) {
            (o.*fn)(dynamic_cast<T*>(OpArgToObject(a)));
        };
    }
    // Anything else (a lambda taking the owner and the argument).
    void AddCustom(std::string name, Call call) { calls_[std::move(name)] = std::move(call); }

    const Call* Find(std::string_view name) const {
        auto it = calls_.find(std::string(name));
        return it == calls_.end() ? nullptr : &it->second;
    }

private:
    std::unordered_map<std::string, Call> calls_;
};

}  // namespace engine
