#pragma once
// A word whose letters appear one at a time, in random order, one every animationSpeed seconds.
// A hidden letter is a disabled text (its object stays active, so its layout does not move).

#include "engine/engine.hpp"
#include "engine/ui/ui.hpp"

#include <random>
#include <vector>

namespace mechanisms {

class HimalayaAnim : public engine::Component {
public:
    std::vector<engine::Handle<engine::Text>> m_letters;
    float animationSpeed = 1; // seconds between two letters

    bool isComplete() const { return isFound; }

    void update() override;

    static void reflect(engine::TypeBuilder<HimalayaAnim>& t) {
        t.field("m_letters", &HimalayaAnim::m_letters).field("animationSpeed", &HimalayaAnim::animationSpeed);
    }

protected:
    void start() override;

private:
    void revealOne();

    float m_accum = 0;
    bool isFound = false;
    std::minstd_rand random_{std::random_device{}()};
};

} // namespace mechanisms
