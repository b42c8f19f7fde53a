#pragma once
// The developer's shortcuts the debug panel shows: end a running meditation at once, unlock or
// reset the first travel, show the rating prompt, clear the newsletter state, try the share sheet.
// One instance, made at start-up (OnStartup) on a persistent object and registered with the debug
// panel; it holds no values of its own, only operations. Main thread only.

#include "engine/callback_list.hpp"
#include "engine/component.hpp"
#include "engine/handle.hpp"
#include "engine/reflection.hpp"
#include "services/debug_panel/debug_panel.hpp"

#include <string>
#include <string_view>

namespace debug {

inline constexpr std::string_view ShareText =
    "J\u2019ai un coup de coeur pour cette application de m\u00e9ditation. Essaie-la !";

class DebugOptions : public engine::Component, public services::debug_panel::NotifiesPropertyChanged {
public:
    // The instance made by OnStartup; null before, and once its object is gone.
    static inline engine::Handle<DebugOptions> Current;

    // Makes the instance (once per application) and registers it with the debug panel.
    static void OnStartup();
    // The product's web address that TestShare shares (the deployment settings').
    static void setShareAddress(std::string address);
    static const std::string& shareAddress();

    // Announces a changed property by name (no operation here changes one).
    engine::CallbackList<const std::string&> PropertyChanged;
    engine::CallbackList<const std::string&>& propertyChanged() override { return PropertyChanged; }
    void OnPropertyChanged(const std::string& propertyName) { PropertyChanged.invoke(propertyName); }

    void SkipSoundscapeMeditation();
    void SkipMeditation();
    void UnlockAllMeditations();
    void ResetTravelSaveData();
    void ResetPlayedTravelToFirstPlay();
    void ResetPlayedTravelToFirstPlayExecptFirst();
    void ShowRatingMenu();
    void ClearLocalMailchimp();
    void TestShare();

    static void reflect(engine::TypeBuilder<DebugOptions>& t) {
        t.operation("SkipSoundscapeMeditation", &DebugOptions::SkipSoundscapeMeditation, "Utilities")
            .operation("SkipMeditation", &DebugOptions::SkipMeditation, "Utilities")
            .operation("UnlockAllMeditations", &DebugOptions::UnlockAllMeditations, "Utilities")
            .operation("ResetTravelSaveData", &DebugOptions::ResetTravelSaveData, "Utilities")
            .operation("ResetPlayedTravelToFirstPlay", &DebugOptions::ResetPlayedTravelToFirstPlay,
                       "FirstTravel")
            .operation("ResetPlayedTravelToFirstPlayExecptFirst",
                       &DebugOptions::ResetPlayedTravelToFirstPlayExecptFirst, "FirstTravel")
            .operation("ShowRatingMenu", &DebugOptions::ShowRatingMenu, "Utilities")
            .operation("ClearLocalMailchimp", &DebugOptions::ClearLocalMailchimp, "Utilities")
            .operation("TestShare", &DebugOptions::TestShare, "Utilities");
    }
};

} // namespace debug
