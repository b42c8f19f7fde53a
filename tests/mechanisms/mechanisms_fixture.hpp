#pragma once
// A bare headless engine with the interface and mechanism types, a fresh shared state and
// navigator, and a loader for scenes written inline (components set up by their field names).

#include "engine/testing/harness.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace mechanisms_test {

class MechanismsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    engine::testing::Harness& harness() { return *harness_; }
    engine::World& world() { return harness_->world(); }
    engine::SceneObject& find(const std::string& name);
    void load(const std::string& document);

    std::unique_ptr<engine::testing::Harness> harness_;
};

} // namespace mechanisms_test
