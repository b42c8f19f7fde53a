#pragma once
// Plays a scenario against the running application: feeds touches, keys and platform changes
// between frames, runs frames on the application's clock, and checks what the person would see,
// hear (the audio engine's capture log) and keep (SavedData.json). Stops at the first expectation
// that does not hold.

#include "engine/math.hpp"
#include "scenario/scenario_script.hpp"

#include <filesystem>
#include <functional>
#include <string>

namespace engine {
class Application;
class Display;
} // namespace engine

namespace app::scenario {

struct Outcome {
    bool passed = true;
    int line = 0;
    std::string command;
    std::string message; // what was seen instead
};

class Runner {
public:
    Runner(engine::Application& application, engine::Display& display);

    Outcome run(const Script& script);

private:
    bool step(const Command& command, std::string& failure);
    void frames(int count);
    void runFor(double seconds);
    bool runUntil(double timeout, const std::function<bool()>& condition);
    bool pointOf(const std::string& name, engine::Vec2& out, std::string& failure) const;
    engine::Vec2 referenceToScreen(float x, float y) const;
    void drag(engine::Vec2 from, engine::Vec2 to, double seconds);

    engine::Application& app_;
    engine::Display& display_;
};

} // namespace app::scenario
