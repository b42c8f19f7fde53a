/*
 * Converts a loosely typed Value into the kind an argument asks for, and names those kinds as
 * phrases. Int and float convert into each other; bool and text are taken only as they are.
 */
#include "engine/value.hpp"

#include <cmath>

namespace engine {

const char* argKindName(ArgKind kind) {
    switch (kind) {
    case ArgKind::None:
        return "no argument";
    case ArgKind::Bool:
        return "a bool";
    case ArgKind::Int:
        return "an int";
    case ArgKind::Float:
        return "a float";
    case ArgKind::Text:
        return "a text";
    }
    // Reached only for a kind that has no case above.
    return "?";
}

// On false, out keeps what it held before, so look at the result first.
bool coerceValue(const Value& in, ArgKind kind, Value& out) {
    switch (kind) {
    case ArgKind::None:
        out = std::monostate{};
        return true;
    case ArgKind::Bool:
        if (const bool* b = std::get_if<bool>(&in)) {
            out = *b;
            return true;
        }
        return false;
    case ArgKind::Int:
        if (const int* i = std::get_if<int>(&in)) {
            out = *i;
            return true;
        }
        if (const float* f = std::get_if<float>(&in)) {
            // Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3, where a bare cast would
            // give 2 and -2.
            out = static_cast<int>(std::lround(*f));
            return true;
        }
        return false;
    case ArgKind::Float:
        if (const float* f = std::get_if<float>(&in)) {
            out = *f;
            return true;
        }
        if (const int* i = std::get_if<int>(&in)) {
            out = static_cast<float>(*i);
            return true;
        }
        return false;
    case ArgKind::Text:
        if (const std::string* s = std::get_if<std::string>(&in)) {
            out = *s;
            return true;
        }
        return false;
    }
    return false;
}

} // namespace engine
