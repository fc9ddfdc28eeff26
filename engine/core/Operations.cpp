/*
 * Reads an operation's single argument as whatever type the operation wants, converting between
 * int, float and text. An absent or unconvertible argument becomes zero, empty text or null rather
 * than an error.
 */
#include "engine/core/Operations.h"

#include <charconv>
#include <cstdlib>

namespace engine {

int OpArgToInt(const OpArg& arg) {
    if (auto* i = std::get_if<int>(&arg)) return *i;
    // The fraction is cut off towards zero: 2.9 gives 2 and -2.9 gives -2.
    if (auto* f = std::get_if<float>(&arg)) return static_cast<int>(*f);
    // Reads leading digits only, so "12abc" gives 12 and "abc" gives 0.
    if (auto* s = std::get_if<std::string>(&arg)) return std::atoi(s->c_str());
    return 0;
}

float OpArgToFloat(const OpArg& arg) {
    if (auto* f = std::get_if<float>(&arg)) return *f;
    if (auto* i = std::get_if<int>(&arg)) return static_cast<float>(*i);
    if (auto* s = std::get_if<std::string>(&arg)) return std::strtof(s->c_str(), nullptr);
    return 0.0f;
}

std::string OpArgToString(const OpArg& arg) {
    if (auto* s = std::get_if<std::string>(&arg)) return *s;
    if (auto* i = std::get_if<int>(&arg)) return std::to_string(*i);
    // Writes six decimals: 1.5 becomes "1.500000".
    if (auto* f = std::get_if<float>(&arg)) return std::to_string(*f);
    return {};
}

Object* OpArgToObject(const OpArg& arg) {
    if (auto* r = std::get_if<Ref<Object>>(&arg)) return r->Get();
    return nullptr;
}

std::string DescribeOpArg(const OpArg& arg) {
    // The case numbers follow the order of the types in OpArg, so the two must change together.
    switch (arg.index()) {
        case 0: return "(none)";
        case 1: return std::to_string(std::get<int>(arg));
        case 2: return std::to_string(std::get<float>(arg));
        case 3: return "\"" + std::get<std::string>(arg) + "\"";
        default: return OpArgToObject(arg) ? "(object)" : "(missing object)";
    }
}

}  // namespace engine
