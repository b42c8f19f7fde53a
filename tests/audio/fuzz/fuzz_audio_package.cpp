// Any bytes given to the package reader: entries come back only with safe names, or an error.
#include "memory_archive.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto archive = audio::detail::readArchive({data, size}, error);
    if (archive) {
        for (const auto& [name, bytes] : archive->entries) {
            if (!audio::detail::safeEntryName(name) || !bytes) {
                __builtin_trap();
            }
        }
    } else if (error.empty()) {
        __builtin_trap();
    }
    return 0;
}
