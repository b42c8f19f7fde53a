#include "mechanisms/himalaya_anim.hpp"

namespace mechanisms {

void HimalayaAnim::start() {
    for (auto& letter : m_letters) {
        if (letter) {
            letter->setEnabled(false);
        }
    }
}

void HimalayaAnim::update() {
    if (isFound) {
        return;
    }
    m_accum += engine::Time::deltaTime();
    if (m_accum > animationSpeed) {
        m_accum = 0;
        revealOne();
    }
}

void HimalayaAnim::revealOne() {
    // Drawing among the hidden letters only is the same uniform choice as drawing again on a shown
    // one, without an unbounded number of draws. A missing letter counts as shown.
    std::vector<engine::Text*> hidden;
    for (auto& letter : m_letters) {
        if (letter && !letter->enabled()) {
            hidden.push_back(letter.get());
        }
    }
    if (hidden.empty()) {
        isFound = true; // also a word with no letters: nothing more to do
        return;
    }
    std::uniform_int_distribution<std::size_t> pick(0, hidden.size() - 1);
    hidden[pick(random_)]->setEnabled(true);
    isFound = hidden.size() == 1;
}

} // namespace mechanisms
