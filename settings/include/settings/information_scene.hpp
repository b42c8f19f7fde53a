#pragma once
// The information scene "InformationScene": the credits, each a button that opens its page in the
// browser and reports the click, two buttons that write to the makers, and the way home.
//
// The credits have fixed slots, by kind and in the order of the scene (the makers' three pages,
// two social pages, a partner studio, twenty artists and contributors, two pages of the recording
// equipment, seven quoted authors); what each slot shows, opens and reports comes from the
// deployment settings ("information" section), keyed by the slot's id. Each slot has its own
// operation, "Load" followed by the id, which the slot's button is bound to.

#include "engine/engine.hpp"
#include "engine/ui/ui.hpp"
#include "services/storage/settings.hpp"
#include "shell/base_scene.hpp"

#include <array>
#include <string>
#include <string_view>

namespace settings {

class AnalyticsReporter;

enum class CreditKind { E_MAKERS, E_SOCIAL, E_PARTNER, E_CONTRIBUTOR, E_EQUIPMENT, E_AUTHOR };

struct CreditSlot {
    std::string_view id;
    CreditKind kind;
};

inline constexpr std::size_t CreditSlotCount = 35;
// The slots in the order of the scene.
const std::array<CreditSlot, CreditSlotCount>& CreditSlots();
// The heading the scene shows above the first slot of a kind.
std::string_view CreditHeading(CreditKind kind);

class InformationScene : public shell::BaseScene {
public:
    static constexpr std::string_view SceneName = "InformationScene";

    engine::Handle<AnalyticsReporter> m_analytics;
    engine::Handle<engine::Image> m_fadeoutscreen;
    // Where the credit buttons are laid out (a scrolling list's content), and their templates.
    engine::Handle<engine::SceneObject> m_creditsContent;
    engine::TemplateRef m_creditEntryTemplate;
    engine::TemplateRef m_creditHeadingTemplate;
    float m_entryHeight = 112;
    float m_headingHeight = 132;

    void OnHomeBtn();
    void OnLoadMainSceneRequest();
    // Opens the slot's page and reports the click; the "Load<id>" operations call it.
    void LoadCredit(std::size_t slot);

    // The deployment's credits and contacts (the launcher sets them from the settings file).
    static void setDeploymentSettings(services::storage::InformationSettings settings);
    static const services::storage::InformationSettings& deploymentSettings();
    // The entry of a slot id in the deployment settings; null when the deployment has none.
    static const services::storage::CreditEntry* entryFor(std::string_view id);

    static void reflect(engine::TypeBuilder<InformationScene>& t);

protected:
    void awake() override;
    void start() override;

private:
    void buildCredits();
    engine::Tween fade_;
};

// The home menu's information button: its click sound, then the information scene at once.
class InfoButton : public engine::Component {
public:
    void OnClicked();

    static void reflect(engine::TypeBuilder<InfoButton>& t) {
        t.operation("OnClicked", &InfoButton::OnClicked);
    }
};

// Opens the e-mail composer addressed to one of the makers' two contact addresses.
class OpenEmail : public engine::Component {
public:
    void SendFirstContactEmail();
    void SendSecondContactEmail();

    static void reflect(engine::TypeBuilder<OpenEmail>& t) {
        t.operation("SendFirstContactEmail", &OpenEmail::SendFirstContactEmail)
            .operation("SendSecondContactEmail", &OpenEmail::SendSecondContactEmail);
    }
};

// Adds the "Load<id>" operation of every slot to the registered InformationScene type.
void registerCreditOperations(engine::TypeInfo& informationScene);

} // namespace settings
