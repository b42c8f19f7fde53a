#pragma once
// A bare headless engine with the interface and shell types, and a loader for scenes written
// inline, so the pager pieces are set up by their field names as a scene file sets them.

#include "engine/testing/harness.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace shell_test {

class NavigationTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    engine::testing::Harness& harness() { return *harness_; }
    engine::World& world() { return harness_->world(); }
    engine::SceneObject& find(const std::string& name);
    // Loads the objects of a scene document; fails the test when the document is refused.
    void load(const std::string& document);

    std::unique_ptr<engine::testing::Harness> harness_;
};

} // namespace shell_test
