#pragma once
// The debug panel: a developer's list of shortcuts shown over any scene. An option container is a
// component whose type is in the reflection registry; the panel lists its registered operations
// that take no argument as buttons, under the category each operation carries (in the order the
// categories first appear, the operations in declaration order), labels each button from the
// operation's name ("SkipMeditation" -> "Skip Meditation") and runs the operation when its button is
// pressed (the panel then closes, so what it did can be seen and touched).
//
//   auto& panel = services::debug_panel::DebugPanel::Instance();
//   panel.registerOptions(options);   // an option container (a component; see below)
//   panel.enable();                   // launcher with --debug: F12 or ` now opens and closes it
//   panel.Open(); panel.Close(); panel.Toggle();
//
// Without enable() nothing of the panel exists: no object, no key is read. Open, the panel lives on
// a persistent canvas above every scene's (the veil takes the touches beneath), so it stays over a
// scene change; if its objects were destroyed (a cleared world) it is made again on the next Open.
// The keyboard stays inside it while it is open (Tab, Shift+Tab, Enter; Escape closes it), and a
// button reached by Tab is scrolled into view. Main thread only.

#include "engine/callback_list.hpp"
#include "engine/component.hpp"
#include "engine/handle.hpp"
#include "engine/reflection.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class SceneObject;
class Button;
} // namespace engine

namespace services::debug_panel {

// The property-changed interface the panel expects of an option container: it names a property
// whose value changed, and the panel shows it afresh.
class NotifiesPropertyChanged {
public:
    virtual ~NotifiesPropertyChanged() = default;
    virtual engine::CallbackList<const std::string&>& propertyChanged() = 0;
};

// The heading used for operations registered without a category.
inline constexpr std::string_view DefaultCategory = "General";

// "ResetTravelSaveData" -> "Reset Travel Save Data"; "OpenURLNow" -> "Open URL Now"; "Step2Done"
// -> "Step 2 Done"; underscores become spaces and an "m_" prefix goes.
std::string labelFromName(std::string_view name);

struct PanelEntry {
    engine::Handle<engine::Component> container;
    std::string operation; // the registered name
    std::string label;
};

struct PanelSection {
    std::string category; // as registered
    std::string heading;  // as shown
    std::vector<PanelEntry> entries;
};

class DebugPanel {
public:
    static DebugPanel& Instance();
    static constexpr int kCanvasSortingOrder = 1000; // above every scene's canvases and prompts
    static constexpr const char* kPanelObjectName = "DebugPanel";

    DebugPanel(const DebugPanel&) = delete;
    DebugPanel& operator=(const DebugPanel&) = delete;

    // --- the option registry ---------------------------------------------------------------------
    // Lists the container's operations from now on. False (and a log line) when its type is not in
    // the reflection registry. Registering it again does nothing. A destroyed container drops out.
    bool registerOptions(engine::Component& container);
    void unregisterOptions(engine::Component& container);
    // What the panel shows, built from the registry at the time of the call.
    std::vector<PanelSection> sections() const;

    // --- the panel -------------------------------------------------------------------------------
    // Installs the toggle keys (F12, and ` unless a text field is being typed in) in the running
    // application. Until then the panel stays absent.
    void enable();
    bool enabled() const { return enabled_; }
    void Open();
    void Close();
    void Toggle();
    bool isOpen() const;
    engine::SceneObject* panel() const; // the open panel's root, or null
    // The button that runs this operation in the open panel, or null.
    engine::Button* buttonFor(std::string_view operation) const;
    // Runs an operation as its button does (the panel closes first). False when no registered
    // container offers it.
    bool run(const engine::Handle<engine::Component>& container, const std::string& operation);

    // Tests: forget the containers, close, disable.
    void resetForTesting();

private:
    friend class DebugPanelKeys;
    friend class DebugPanelView;
    DebugPanel() = default;
    void prune();
    void build();
    void markStale() { stale_ = true; }
    void rebuildIfStale();

    struct Registered {
        engine::Handle<engine::Component> container;
        engine::Subscription changes;
    };
    std::vector<Registered> containers_;
    engine::Handle<engine::SceneObject> keys_;
    engine::Handle<engine::SceneObject> canvas_;
    bool enabled_ = false;
    bool stale_ = false;
};

} // namespace services::debug_panel
