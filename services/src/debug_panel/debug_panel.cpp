/*
 * Offers the argument-less operations of registered components as buttons on a debug canvas.
 * registerOptions fills containers_, sections groups their operations by category, and build hands
 * the groups to a new DebugPanelView; run checks and invokes a chosen operation. Changes only mark
 * the panel stale, and rebuildIfStale later replaces an open canvas. enable must come before Open,
 * which otherwise refuses. Components and the canvas are held through handles, which are checked
 * before use because their objects may be gone.
 */
#include "services/debug_panel/debug_panel.hpp"

#include "debug_panel_view.hpp"
#include "engine/application.hpp"
#include "engine/input.hpp"
#include "engine/log.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/event_system.hpp"

#include <SDL_keycode.h>
#include <algorithm>
#include <cctype>

namespace services::debug_panel {

namespace {

bool isUpper(char c) {
    // The cast matters: the character functions are undefined for negative char values.
    return std::isupper(static_cast<unsigned char>(c)) != 0;
}
bool isLower(char c) {
    return std::islower(static_cast<unsigned char>(c)) != 0;
}
bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// A text field has the keyboard: the back-quote is typed, not a toggle.
bool typingInAField() {
    auto* handler = engine::asPointerHandler(engine::EventSystem::current().focused());
    return handler && handler->wantsFocus();
}

} // namespace

// Makes a readable label without changing case: "m_maxHP2" loses its prefix and becomes "max HP
// 2", and "player_speed" becomes "player speed".
std::string labelFromName(std::string_view name) {
    if (name.starts_with("m_")) {
        name.remove_prefix(2);
    }
    std::string out;
    auto space = [&out] {
        // Prevents a leading space and double spaces, so "a_2" gets one space although both the
        // underscore and the digit ask for it.
        if (!out.empty() && out.back() != ' ') {
            out += ' ';
        }
    };
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '_' || c == ' ') {
            space();
            continue;
        }
        if (i > 0) {
            const char before = name[i - 1];
            const bool nextLower = i + 1 < name.size() && isLower(name[i + 1]);
            // A word starts at a capital after a small letter or a digit, at the last capital of a
            // run of capitals that a small letter follows ("URLNow"), and where digits begin.
            if ((isUpper(c) && (isLower(before) || isDigit(before) || (isUpper(before) && nextLower))) ||
                (isDigit(c) && !isDigit(before))) {
                space();
            }
        }
        out += c;
    }
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out;
}

// ---- the keys ---------------------------------------------------------------------------------

// On a persistent object of its own while the panel is enabled.
class DebugPanelKeys : public engine::Component {
public:
    void update() override {
        auto& panel = DebugPanel::Instance();
        // F12 also works while a text field has the keyboard, since it types no character.
        if (engine::Input::getKeyDown(SDLK_F12) ||
            (engine::Input::getKeyDown(SDLK_BACKQUOTE) && !typingInAField())) {
            panel.Toggle();
        } else if (panel.isOpen() && engine::Input::getKeyDown(SDLK_ESCAPE)) {
            panel.Close();
        }
    }
};

// ---- the registry -----------------------------------------------------------------------------

DebugPanel& DebugPanel::Instance() {
    static DebugPanel instance;
    return instance;
}

// The type must be registered because sections finds the operations through the type registry.
// Registering the same component again returns true and adds no second entry.
bool DebugPanel::registerOptions(engine::Component& container) {
    prune();
    const auto* type = engine::TypeRegistry::global().find(typeid(container));
    if (!type) {
        engine::Log::error("Debug panel: an option container whose type is not registered is left out");
        return false;
    }
    const engine::Handle<engine::Component> handle(container);
    if (std::any_of(containers_.begin(), containers_.end(),
                    [&](const Registered& r) { return r.container == handle; })) {
        return true;
    }
    Registered entry{handle, {}};
    if (auto* notifier = dynamic_cast<NotifiesPropertyChanged*>(&container)) {
        // Captures nothing and only sets a flag, so several changes before the next rebuildIfStale
        // cost a single rebuild.
        entry.changes = notifier->propertyChanged().add([](const std::string&) { Instance().markStale(); });
    }
    containers_.push_back(std::move(entry));
    markStale();
    return true;
}

void DebugPanel::unregisterOptions(engine::Component& container) {
    const engine::Handle<engine::Component> handle(container);
    for (auto& r : containers_) {
        if (r.container == handle) {
            // The listener is removed first, then the handle is emptied so that prune drops the
            // entry.
            r.changes.remove();
            r.container.reset();
        }
    }
    prune();
    markStale();
}

void DebugPanel::prune() {
    std::erase_if(containers_, [](const Registered& r) { return !r.container; });
}

// Categories appear in the order they are first met, and containers naming the same category share
// one section.
std::vector<PanelSection> DebugPanel::sections() const {
    std::vector<PanelSection> out;
    for (const auto& r : containers_) {
        auto* container = r.container.get();
        const auto* type = container ? engine::TypeRegistry::global().find(typeid(*container)) : nullptr;
        if (!type) {
            continue;
        }
        for (const auto& op : type->operations) {
            // A button has no value to pass, so operations that take an argument are left out.
            if (op.arg != engine::ArgKind::None) {
                continue;
            }
            const std::string category = op.category.empty() ? std::string(DefaultCategory) : op.category;
            auto section = std::find_if(out.begin(), out.end(),
                                        [&](const PanelSection& s) { return s.category == category; });
            if (section == out.end()) {
                out.push_back({category, labelFromName(category), {}});
                // push_back may move the sections, so the iterator is taken afresh.
                section = out.end() - 1;
            }
            section->entries.push_back({r.container, op.name, labelFromName(op.name)});
        }
    }
    return out;
}

// ---- the panel --------------------------------------------------------------------------------

void DebugPanel::enable() {
    // Set even when no application exists yet. keys_ then stays empty, so a later call can still
    // create the key object.
    enabled_ = true;
    if (keys_) {
        return;
    }
    auto* app = engine::Application::current();
    if (!app) {
        engine::Log::error("Debug panel: no application to show it in");
        return;
    }
    auto& world = app->world();
    auto& keys = world.createObject("DebugPanelKeys");
    // The keys must outlive scene changes, or the panel could no longer be opened from the
    // keyboard.
    world.markPersistent(keys);
    keys.addComponent<DebugPanelKeys>();
    keys_ = engine::Handle<engine::SceneObject>(keys);
    engine::Log::info("Debug panel: F12 or ` opens it");
}

bool DebugPanel::isOpen() const {
    return canvas_ && canvas_->activeSelf();
}

engine::SceneObject* DebugPanel::panel() const {
    if (!isOpen()) {
        return nullptr;
    }
    const auto children = canvas_->children();
    return children.empty() ? nullptr : children.front();
}

engine::Button* DebugPanel::buttonFor(std::string_view operation) const {
    auto* view = isOpen() ? canvas_->getComponent<DebugPanelView>() : nullptr;
    return view ? view->buttonFor(operation) : nullptr;
}

void DebugPanel::Open() {
    if (!enabled_) {
        engine::Log::warning("Debug panel: not enabled in this run (--debug)");
        return;
    }
    if (isOpen()) {
        return;
    }
    build();
}

// Makes a fresh canvas from the current registrations, replacing an existing one. It serves both
// the first opening and a rebuild.
void DebugPanel::build() {
    auto* app = engine::Application::current();
    if (!app) {
        return;
    }
    prune();
    stale_ = false;
    float scroll = 0;
    if (auto* old = canvas_.get()) {
        if (auto* view = old->getComponent<DebugPanelView>()) {
            // Read before the old canvas goes, so a rebuild does not throw the user back to the
            // top of the list.
            scroll = view->scroll();
        }
        // Hidden before it is destroyed, so the old and new canvases do not show together.
        old->setActive(false);
        old->world().destroy(*old);
    }
    auto& canvas = DebugPanelView::make(app->world(), sections());
    canvas_ = engine::Handle<engine::SceneObject>(canvas);
    if (scroll > 0) {
        canvas.getComponent<DebugPanelView>()->setScroll(scroll);
    }
}

// While the panel is closed the flag simply stays set; the build in Open reads the current state
// and clears it.
void DebugPanel::rebuildIfStale() {
    if (stale_ && isOpen()) {
        build();
    }
}

void DebugPanel::Close() {
    if (auto* canvas = canvas_.get()) {
        canvas->setActive(false); // gone from this frame's drawing and touches
        canvas->world().destroy(*canvas);
    }
    canvas_.reset();
}

void DebugPanel::Toggle() {
    if (isOpen()) {
        Close();
    } else {
        Open();
    }
}

// The component may have been destroyed or unregistered since its button was made, so everything
// is looked up again and the container must still be listed.
bool DebugPanel::run(const engine::Handle<engine::Component>& container, const std::string& operation) {
    auto* target = container.get();
    const auto* type = target ? engine::TypeRegistry::global().find(typeid(*target)) : nullptr;
    const auto* op = type ? type->findOperation(operation) : nullptr;
    const bool listed = std::any_of(containers_.begin(), containers_.end(),
                                    [&](const Registered& r) { return r.container == container; });
    if (!op || !listed || op->arg != engine::ArgKind::None) {
        engine::Log::warning("Debug panel: no option \"" + operation + "\"");
        return false;
    }
    // Closing comes first, so an operation that opens the panel itself does not have it closed
    // again afterwards.
    Close();
    engine::Log::info("Debug panel: " + labelFromName(operation));
    op->invoke(*target, {});
    return true;
}

// Returns the single instance to its disabled, empty state. Listeners are removed before their
// entries are cleared, and the key object is destroyed so that a later enable makes a new one.
void DebugPanel::resetForTesting() {
    Close();
    for (auto& r : containers_) {
        r.changes.remove();
    }
    containers_.clear();
    if (auto* keys = keys_.get()) {
        keys->world().destroy(*keys);
    }
    keys_.reset();
    enabled_ = false;
    stale_ = false;
}

} // namespace services::debug_panel
