#pragma once

#include "bank_model.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <variant>

namespace audio::detail {

// Reads and checks a whole bank; on failure `error` says what is wrong and nothing is returned.
std::optional<Bank> parseBank(std::span<const std::uint8_t> bytes, std::string& error);

} // namespace audio::detail
