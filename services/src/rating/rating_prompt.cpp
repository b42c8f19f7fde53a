/*
 * Decides whether the rating prompt may come up, shows it from a template and keeps the person's
 * answer in a JSON file. GiveChance() and Show() ask refusal(), which weighs the stored record
 * against the rules, before open() builds the canvas; ShowNow() skips that check and its showing
 * is not counted. The panel's buttons come back through the singleton: Rate() and NoThanks() save
 * an answer that rules out later GiveChance() and Show() prompts, while Later() only closes.
 * Callbacks belong to one showing and are taken out before the panel closes.
 */
#include "services/rating/rating_prompt.hpp"

#include "engine/application.hpp"
#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/platform.hpp"
#include "engine/ui/canvas.hpp"
#include "services/sound.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace services::rating {
namespace {

constexpr double kSecondsPerDay = 24.0 * 60.0 * 60.0;
// Above the scene's own canvases, so the veil catches every touch while the panel is up.
constexpr int kCanvasSortingOrder = 90;

const char* answerText(RatingRecord::Answer a) {
    switch (a) {
    case RatingRecord::Answer::Rated:
        return "rated";
    case RatingRecord::Answer::Declined:
        return "declined";
    case RatingRecord::Answer::None:
        break;
    }
    return "none";
}

// A record from the file's text; nullopt (and why) when it is not one.
std::optional<RatingRecord> parseRecord(const std::string& text, std::string& why) {
    // With exceptions switched off, broken text comes back as a discarded value, which the next
    // line tests.
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        why = "not a JSON object";
        return std::nullopt;
    }
    RatingRecord r;
    try {
        // A missing answer counts as none, but a field of the wrong type throws and an unknown
        // word rejects the whole record.
        const std::string answer = doc.value("answer", std::string("none"));
        if (answer == "rated") {
            r.answer = RatingRecord::Answer::Rated;
        } else if (answer == "declined") {
            r.answer = RatingRecord::Answer::Declined;
        } else if (answer != "none") {
            why = "unknown answer \"" + answer + "\"";
            return std::nullopt;
        }
        r.shownAt = doc.value("shownAt", std::vector<std::int64_t>{});
        if (doc.contains("firstChanceAt")) {
            r.firstChanceAt = doc.at("firstChanceAt").get<std::int64_t>();
        }
    } catch (const nlohmann::json::exception&) {
        why = "a field has the wrong type";
        return std::nullopt;
    }
    // refusal() takes the last entry for the newest showing, so the order in the file is not
    // relied on.
    std::sort(r.shownAt.begin(), r.shownAt.end());
    return r;
}

std::string recordText(const RatingRecord& r) {
    nlohmann::ordered_json doc;
    doc["answer"] = answerText(r.answer);
    doc["shownAt"] = r.shownAt;
    if (r.firstChanceAt) {
        doc["firstChanceAt"] = *r.firstChanceAt;
    }
    return doc.dump(2) + "\n";
}

} // namespace

void registerRatingTypes() {
    engine::TypeRegistry::global().add<RatingPromptPanel>("RatingPromptPanel");
}

// ---- the panel's component ----------------------------------------------------------------

void RatingPromptPanel::click() {
    if (!m_clickEvent.empty()) {
        Sound::postEvent(m_clickEvent, object());
    }
}

void RatingPromptPanel::OnRate() {
    // The sound comes first, because the call after it closes the panel and destroys the object
    // the sound is posted on.
    click();
    RatingPrompt::Instance().Rate();
}

void RatingPromptPanel::OnLater() {
    click();
    RatingPrompt::Instance().Later();
}

void RatingPromptPanel::OnNoThanks() {
    click();
    RatingPrompt::Instance().NoThanks();
}

void RatingPromptPanel::onDestroy() {
    // Passes its own number, so that a panel destroyed late does not clear the callbacks of a
    // newer one.
    RatingPrompt::Instance().panelDestroyed(showing_);
}

// ---- the prompt ---------------------------------------------------------------------------

RatingPrompt& RatingPrompt::Instance() {
    static RatingPrompt instance;
    return instance;
}

void RatingPrompt::setStorePage(std::string url) {
    const bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    // An empty address is accepted without a message. One that fails either test is stored as
    // empty, which refusal() then reports as no store page.
    if (!url.empty() && (!web || !engine::Platform::isOpenableURL(url))) {
        engine::Log::error("The store page must be a web address; the rating prompt stays away");
        url.clear();
    }
    storePage_ = std::move(url);
}

std::int64_t RatingPrompt::now() const {
    // A clock that has been set replaces the system's, so the day rules can be tried without
    // waiting.
    const auto t = clock_ ? clock_() : std::chrono::system_clock::now();
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

// The record follows the data folder (tests and scenario runs change it).
void RatingPrompt::ensureLoaded() {
    const auto file = engine::Platform::persistentDataPath() / kFileName;
    if (loaded_ && file == loadedFrom_) {
        return;
    }
    // Set before the file is read: a missing or broken file leaves an empty record and is not
    // tried again until the path changes.
    loaded_ = true;
    loadedFrom_ = file;
    record_ = {};
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        return;
    }
    std::string why;
    const auto text = engine::readWholeFile(file, &why);
    // Whichever step fails, reading or parsing, fills in why for the warning.
    auto parsed = text ? parseRecord(*text, why) : std::nullopt;
    if (!parsed) {
        engine::Log::warning("Rating prompt: " + file.string() + " cannot be read (" + why +
                             "); it starts afresh");
        return;
    }
    record_ = std::move(*parsed);
}

// Writes to the path that ensureLoaded() found, so that has to have run first. If the write fails,
// the record in memory still holds for this run.
void RatingPrompt::save() {
    // Showings older than the window no longer count: they are dropped from the file.
    const std::int64_t oldest = now() - static_cast<std::int64_t>(rules_.windowDays * kSecondsPerDay);
    std::erase_if(record_.shownAt, [&](std::int64_t t) { return t < oldest; });
    std::string why;
    if (!engine::writeFileAtomically(loadedFrom_, recordText(record_), &why)) {
        engine::Log::error("Rating prompt: cannot write " + loadedFrom_.string() + ": " + why);
    }
}

const RatingRecord& RatingPrompt::record() {
    ensureLoaded();
    return record_;
}

// An empty result means the prompt may be shown; otherwise it is the first reason that applies. A
// request by the person skips only the wait after the first chance, not the answer, the store page
// or the limits on showings.
std::string RatingPrompt::refusal(bool onRequest) {
    ensureLoaded();
    if (record_.answer != RatingRecord::Answer::None) {
        return std::string("the person has answered (") + answerText(record_.answer) + ")";
    }
    if (storePage_.empty()) {
        return "no store page is set";
    }
    const std::int64_t t = now();
    const auto window = static_cast<std::int64_t>(rules_.windowDays * kSecondsPerDay);
    // Counted again here, since save() drops old showings only when something is written.
    const auto inWindow = std::count_if(record_.shownAt.begin(), record_.shownAt.end(),
                                        [&](std::int64_t shown) { return t - shown < window; });
    if (inWindow >= rules_.maxShowings) {
        return "shown " + std::to_string(inWindow) + " times this year";
    }
    // If daysBetweenShowings were 30, a showing less than 2,592,000 seconds ago would refuse.
    if (!record_.shownAt.empty() &&
        t - record_.shownAt.back() < static_cast<std::int64_t>(rules_.daysBetweenShowings * kSecondsPerDay)) {
        return "shown recently";
    }
    if (!onRequest) {
        const auto wait = static_cast<std::int64_t>(rules_.daysBeforeFirstChance * kSecondsPerDay);
        if (!record_.firstChanceAt || t - *record_.firstChanceAt < wait) {
            return "too early after the first chance";
        }
    }
    return {};
}

void RatingPrompt::GiveChance() {
    if (isShowing()) {
        return;
    }
    ensureLoaded();
    // The first chance starts the waiting time and is saved even though no prompt follows. With a
    // wait above zero this same call is then refused, because no time has passed yet.
    if (!record_.firstChanceAt && record_.answer == RatingRecord::Answer::None) {
        record_.firstChanceAt = now();
        save();
    }
    if (const auto why = refusal(false); !why.empty()) {
        engine::Log::info("Rating prompt not shown: " + why);
        return;
    }
    // A prompt that comes up by itself has no caller to tell, so callbacks from an earlier showing
    // are dropped.
    onNeverRemind_ = {};
    onReviewLater_ = {};
    open(true);
}

void RatingPrompt::Show(std::function<void()> onNeverRemind, std::function<void()> onReviewLater) {
    if (isShowing()) {
        return;
    }
    // Also loads the record, which open(true) then adds to.
    if (const auto why = refusal(true); !why.empty()) {
        engine::Log::info("Rating prompt not shown: " + why);
        return;
    }
    onNeverRemind_ = std::move(onNeverRemind);
    onReviewLater_ = std::move(onReviewLater);
    open(true);
}

void RatingPrompt::ShowNow() {
    if (isShowing()) {
        return;
    }
    ensureLoaded();
    onNeverRemind_ = {};
    onReviewLater_ = {};
    open(false);
}

// Callers set the callbacks before this. False means that nothing is left on screen and no showing
// was counted.
bool RatingPrompt::open(bool counted) {
    auto* app = engine::Application::current();
    if (!app) {
        return false;
    }
    // Comes ahead of instantiate(), so that the panel's type is known when the template is built.
    registerRatingTypes();
    auto& world = app->world();
    auto& canvasObject = world.createObject("RatingPromptCanvas");
    canvasObject.rect().isRect = true;
    canvasObject.addComponent<engine::Canvas>().sortingOrder = kCanvasSortingOrder;
    auto* panel = app->scenes().instantiate(kTemplateName, &canvasObject);
    auto* component = panel ? panel->getComponent<RatingPromptPanel>() : nullptr;
    if (!component) {
        engine::Log::error("Rating prompt: the template \"" + std::string(kTemplateName) +
                           "\" has no RatingPromptPanel");
        // canvas_ has not been set yet, so after this isShowing() stays false and a later call can
        // try again.
        world.destroy(canvasObject);
        return false;
    }
    // Each showing gets a new number, kept by both the panel and the prompt for panelDestroyed()
    // to compare.
    component->showing_ = ++showing_;
    canvas_ = engine::Handle<engine::SceneObject>(canvasObject);
    // Counted only once the panel exists, so a faulty template does not use up a showing.
    if (counted) {
        record_.shownAt.push_back(now());
        save();
    }
    engine::Log::info("Rating prompt shown");
    return true;
}

bool RatingPrompt::isShowing() const {
    return canvas_ && canvas_->activeSelf();
}

engine::SceneObject* RatingPrompt::panel() const {
    if (!isShowing()) {
        return nullptr;
    }
    const auto children = canvas_->children();
    return children.empty() ? nullptr : children.front();
}

void RatingPrompt::close() {
    if (auto* canvas = canvas_.get()) {
        canvas->setActive(false); // gone from this frame's drawing and touches
        canvas->world().destroy(*canvas);
    }
    canvas_.reset();
}

// Runs the onNeverRemind callback for Rated as well as Declined. The order matters: the callback
// is moved out before close(), since the panel's destruction clears the members, and runs last,
// when the prompt no longer counts as showing.
void RatingPrompt::answer(RatingRecord::Answer a) {
    ensureLoaded();
    record_.answer = a;
    save();
    auto then = std::move(onNeverRemind_);
    onNeverRemind_ = {};
    onReviewLater_ = {};
    close();
    if (then) {
        then();
    }
}

void RatingPrompt::Rate() {
    if (!isShowing()) {
        return;
    }
    // Can be reached through ShowNow(), which does not ask for a store page. The answer is
    // recorded as rated either way.
    if (storePage_.empty()) {
        engine::Log::error("Rating prompt: no store page to open");
    } else {
        engine::Platform::openURL(storePage_);
    }
    answer(RatingRecord::Answer::Rated);
}

void RatingPrompt::NoThanks() {
    if (isShowing()) {
        answer(RatingRecord::Answer::Declined);
    }
}

void RatingPrompt::Later() {
    if (!isShowing()) {
        return;
    }
    // Taken out before close() for the same reason as in answer(). Nothing is saved here; a
    // counted showing went into the record when the panel opened.
    auto then = std::move(onReviewLater_);
    onNeverRemind_ = {};
    onReviewLater_ = {};
    close();
    if (then) {
        then();
    }
}

void RatingPrompt::panelDestroyed(std::uint64_t showing) {
    // If panel 1 is destroyed after panel 2 has opened, 1 differs from 2 and the callbacks of
    // panel 2 stay.
    if (showing == showing_) {
        onNeverRemind_ = {};
        onReviewLater_ = {};
    }
}

// showing_ keeps counting, so a panel from before the reset never shares a number with a later
// one.
void RatingPrompt::resetForTesting() {
    close();
    storePage_.clear();
    clock_ = {};
    rules_ = {};
    record_ = {};
    loadedFrom_.clear();
    loaded_ = false;
    onNeverRemind_ = {};
    onReviewLater_ = {};
}

} // namespace services::rating
