#pragma once
// The touch targets beside the bonus steps of the second and seventh travels: a not-ready voice
// whose wording follows how often it was heard, or, once the bonus condition is met, a ready voice.

#include "audio/engine.hpp"
#include "engine/engine.hpp"

#include <cstdint>
#include <string_view>

namespace map {

// What tells the two travels' targets apart.
struct BonusCondition {
    int travel;
    int stepAlsoPlayed;
    std::string_view readyVoice;
    std::string_view notReadyVoice;
    std::string_view stopNotReady;
    std::string_view stopReady;
    bool (*conditionMet)();
    int (*notReadyCount)();
    void (*incrementNotReadyCount)();
};

class MeditationOnCondition : public engine::Component {
public:
    bool m_isStillPlaying = false;

    void OnButtonClicked();
    void MyBonusMediNotReadyCallbackFunction(const audio::CallbackInfo& info);

protected:
    explicit MeditationOnCondition(const BonusCondition& condition) : condition_(condition) {}
    void start() override;
    void onDestroy() override;

    template <class T>
    static void reflectCondition(engine::TypeBuilder<T>& t) {
        t.operation("OnButtonClicked", &MeditationOnCondition::OnButtonClicked);
    }

private:
    const BonusCondition& condition_;
    bool conditionMet() const;
};

class MeditationOnConditionSahara : public MeditationOnCondition {
public:
    MeditationOnConditionSahara();
    static void reflect(engine::TypeBuilder<MeditationOnConditionSahara>& t) { reflectCondition(t); }
};

class MeditationOnConditionGrandNord : public MeditationOnCondition {
public:
    MeditationOnConditionGrandNord();
    static void reflect(engine::TypeBuilder<MeditationOnConditionGrandNord>& t) { reflectCondition(t); }
};

// The state of "Switch_Situation" for the number of times a voice was heard before.
std::string_view SituationStateForCount(int heardBefore);

} // namespace map
