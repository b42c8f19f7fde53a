#pragma once
// The map's journal button: squeezes when pressed, clicks at the squeeze, then opens the travel's
// journal.

#include "shell/button_base.hpp"

namespace journal {

class TravelJournalButton : public shell::ButtonBase {
public:
    void OnMiddleEvent() override;
    void OnEndEvent() override;

    static void reflect(engine::TypeBuilder<TravelJournalButton>& t) { reflectButtonBase(t); }
};

} // namespace journal
