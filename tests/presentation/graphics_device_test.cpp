#include "engine/render/graphics_device.hpp"
#include "engine/testing/harness.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A made-up /dev with the given nodes (plain files stand in for device nodes).
std::filesystem::path fakeDevices(const std::vector<std::string>& nodes) {
    const auto root = engine::testing::makeTempFolder("ulo-devices");
    for (const auto& node : nodes) {
        std::filesystem::create_directories((root / node).parent_path());
        std::ofstream(root / node) << "";
    }
    return root;
}

TEST(GraphicsDevice, OnlyARenderNodeOrTheNvidiaDriverCountsAsAGraphicsDevice) {
    const struct {
        std::vector<std::string> nodes;
        bool device;
    } cases[] = {
        {{}, false},
        {{"dri/card0"}, false}, // a display controller alone: GL would be software
        {{"dri/card0", "dri/renderD128"}, true},
        {{"nvidiactl"}, true},
        {{"null", "dri/by-path/x"}, false},
    };
    for (const auto& c : cases) {
        const auto root = fakeDevices(c.nodes);
        EXPECT_EQ(engine::hasGraphicsDevice(root), c.device) << ::testing::PrintToString(c.nodes);
        std::filesystem::remove_all(root);
    }
}

} // namespace
