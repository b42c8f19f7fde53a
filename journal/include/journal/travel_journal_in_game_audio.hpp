#pragma once
// The in-game journal's voices: turning to the step's second spread stops the notebook advice and,
// the first time in the scene, congratulates the first completed meditation of a length (six to
// forty minutes), whichever travel it was in.

#include "engine/engine.hpp"

namespace journal {

inline constexpr const char* CongratsPlayEvent = "Play_Switch_AI_Brisel_Meditation_Congrats";
inline constexpr const char* CongratsStopEvent = "Stop_Switch_AI_Brisel_Meditation_Congrats";

class TravelJournalInGameAudio : public engine::Component {
public:
    bool m_wasCongratsPlayed = false;

    void OnRightPageShown();

    static void reflect(engine::TypeBuilder<TravelJournalInGameAudio>& t) {
        t.operation("OnRightPageShown", &TravelJournalInGameAudio::OnRightPageShown);
    }

protected:
    void onDestroy() override;
};

} // namespace journal
