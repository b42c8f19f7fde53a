#pragma once
// Pictures the engine draws itself, so that scenes look finished without art files.

#include "engine/render/texture.hpp"

#include <string_view>

namespace engine::builtin {

TexturePtr make(std::string_view name); // null for an unknown name

} // namespace engine::builtin
