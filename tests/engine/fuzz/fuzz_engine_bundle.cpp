// Feeds arbitrary bytes to the asset-bundle reader as a downloaded bundle file: a refusal is fine,
// a crash is not, and an opened bundle must answer every entry it lists.
#include "engine/assets/asset_bundle.hpp"
#include "engine/log.hpp"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                              ("ulo-fuzz-bundle-" + std::to_string(::getpid()) + ".bundle");
    static bool quiet = [] {
        engine::Log::setEchoToStderr(false);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove(file, ec);
        });
        return true;
    }();
    (void)quiet;
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine::BundleLimits limits;
    limits.maxEntryBytes = 1 << 20;
    limits.maxTotalBytes = 4 << 20;
    if (auto bundle = engine::AssetBundle::loadFromFile(file, nullptr, limits)) {
        for (const auto& name : bundle->entryNames()) {
            if (!bundle->hasEntry(name)) {
                std::abort();
            }
            (void)bundle->readEntry(name);
        }
        for (const auto& scene : bundle->sceneNames()) {
            (void)bundle->sceneText(scene);
        }
        bundle->unload(true);
    }
    engine::Log::clear();
    return 0;
}
