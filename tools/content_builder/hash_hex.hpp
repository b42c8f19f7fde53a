#pragma once

#include <string>

namespace content_builder {

// A short stable hash of a text, as 16 hex digits: the name of a cached render.
std::string hashHex(const std::string& text);

} // namespace content_builder
