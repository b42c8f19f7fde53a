#pragma once
// The argument of a bound operation: nothing, a bool, an int, a float or a text.

#include <string>
#include <variant>

namespace engine {

using Value = std::variant<std::monostate, bool, int, float, std::string>;

enum class ArgKind { None, Bool, Int, Float, Text };

const char* argKindName(ArgKind kind);
// Converts a value to the kind an operation takes (int and float convert into each other);
// false when it cannot.
bool coerceValue(const Value& in, ArgKind kind, Value& out);

} // namespace engine
