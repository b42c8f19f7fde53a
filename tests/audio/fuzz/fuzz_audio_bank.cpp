// Any bytes given to the bank reader: it returns a bank or an error, never crashes.
#include "bank_parser.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto bank = audio::detail::parseBank({data, size}, error);
    if (!bank && error.empty()) {
        __builtin_trap(); // a refusal must say why
    }
    return 0;
}
