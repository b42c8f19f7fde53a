#pragma once
// The application-rating prompt: a small panel of our own that asks, kindly, whether the person
// would rate the application, with "Rate Ulo", "Later" and "No thanks". Like a store's prompt it
// keeps its own rules, in a small file of its own in the data folder: at most three showings in a
// year, none after an answer ("Rate Ulo" or "No thanks"), and some time between showings. "Rate
// Ulo" opens the store page that the deployment settings name.
//
//   auto& prompt = services::rating::RatingPrompt::Instance();
//   prompt.setStorePage("https://...");                 // launcher, from the deployment settings
//   prompt.GiveChance();                                // home: shown only if the rules allow
//   prompt.Show(onNeverRemind, onReviewLater);          // map: asked for, with its two actions
//   prompt.ShowNow();                                   // debug panel: whatever the rules say
//
// The panel lives in the current scene (on a canvas of its own above the scene's): when the scene
// goes, it goes, and the actions given with it are dropped. Main thread only.

#include "engine/component.hpp"
#include "engine/handle.hpp"
#include "engine/reflection.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
}

namespace services::rating {

using Clock = std::function<std::chrono::system_clock::time_point()>;

// When the prompt may appear; zero days mean no wait.
struct RatingRules {
    int maxShowings = 3; // in any window of windowDays
    double windowDays = 365;
    double daysBetweenShowings = 14;  // a "Later" is not asked again the next morning
    double daysBeforeFirstChance = 2; // GiveChance waits this long after the first chance it got
};

// What the prompt keeps in its file ("RatingPrompt.json" in the data folder).
struct RatingRecord {
    enum class Answer { None, Rated, Declined };
    Answer answer = Answer::None;
    std::vector<std::int64_t> shownAt;         // seconds since 1970 (UTC), oldest first
    std::optional<std::int64_t> firstChanceAt; // the first GiveChance, the start of the wait
};

class RatingPrompt {
public:
    static RatingPrompt& Instance();
    static constexpr const char* kFileName = "RatingPrompt.json";
    static constexpr const char* kTemplateName = "RatingPrompt";

    RatingPrompt(const RatingPrompt&) = delete;
    RatingPrompt& operator=(const RatingPrompt&) = delete;

    // The store page "Rate Ulo" opens (https only; anything else is refused and logged).
    void setStorePage(std::string url);
    const std::string& storePage() const { return storePage_; }

    // Shows the prompt if its rules allow (not answered, fewer than three showings this year, none
    // recently, and not at the very first chance it gets).
    void GiveChance();
    // Shows the prompt on request if the year's rules allow; onNeverRemind follows "Rate Ulo" and
    // "No thanks", onReviewLater follows "Later" (either may be empty).
    void Show(std::function<void()> onNeverRemind, std::function<void()> onReviewLater);
    // Shows it at once, whatever the rules say (not counted as a showing).
    void ShowNow();

    bool isShowing() const;
    engine::SceneObject* panel() const; // the shown panel, or null

    // The panel's buttons.
    void Rate();
    void Later();
    void NoThanks();

    // Why the prompt would not show now (empty: it would), for the log and tests.
    std::string refusal(bool onRequest);
    const RatingRecord& record();

    // Tests: the clock, the rules, and a fresh start (the file is read again on next use).
    void setClock(Clock clock) { clock_ = std::move(clock); }
    void setRules(RatingRules rules) { rules_ = rules; }
    void resetForTesting();

private:
    RatingPrompt() = default;
    std::int64_t now() const;
    void ensureLoaded();
    void save();
    bool open(bool counted);
    void close();
    void answer(RatingRecord::Answer answer);

    std::string storePage_;
    Clock clock_;
    RatingRules rules_;
    RatingRecord record_;
    std::filesystem::path loadedFrom_; // the file the record came from
    bool loaded_ = false;
    friend class RatingPromptPanel;
    void panelDestroyed(std::uint64_t showing);

    engine::Handle<engine::SceneObject> canvas_;
    std::uint64_t showing_ = 0;
    std::function<void()> onNeverRemind_;
    std::function<void()> onReviewLater_;
};

// The component on the panel's root: its buttons call these, each with the click sound. The
// actions given to Show are dropped when the panel is destroyed with its scene.
class RatingPromptPanel : public engine::Component {
public:
    std::string m_clickEvent; // the audio event of a button's click

    void OnRate();
    void OnLater();
    void OnNoThanks();

    static void reflect(engine::TypeBuilder<RatingPromptPanel>& t) {
        t.field("m_clickEvent", &RatingPromptPanel::m_clickEvent)
            .operation("OnRate", &RatingPromptPanel::OnRate)
            .operation("OnLater", &RatingPromptPanel::OnLater)
            .operation("OnNoThanks", &RatingPromptPanel::OnNoThanks);
    }

protected:
    void onDestroy() override;

private:
    friend class RatingPrompt;
    void click();
    std::uint64_t showing_ = 0; // which showing of the prompt this panel is
};

// Registers RatingPromptPanel (the prompt does it itself before its first showing too).
void registerRatingTypes();

} // namespace services::rating
