/*
 * Builds the credits list from a fixed table of slots and the deployment's settings, and handles
 * the taps on it. setDeploymentSettings() has to run before the scene wakes, since awake() builds
 * the buttons from whatever is stored then. Each button is bound by name to an operation that
 * registerCreditOperations() has put on the type; that operation ends in LoadCredit(), which opens
 * the entry's address and reports the tap. Leaving the scene fades the screen out before the main
 * scene loads. The contact e-mail operations read the same shared settings.
 */
#include "settings/information_scene.hpp"

#include "core/game_manager.hpp"
#include "settings/analytics_reporter.hpp"
#include "settings/analytics_reports.hpp"
#include "settings/settings_menu.hpp"
#include "shell/presentation_manager.hpp"
#include "shell/screen_fade.hpp"
#include "shell/screen_manager.hpp"

namespace settings {
namespace {

// A function-local static exists from its first use, whatever the initialisation order of other
// files. It holds default settings until setDeploymentSettings() replaces them.
services::storage::InformationSettings& deployment() {
    static services::storage::InformationSettings settings;
    return settings;
}

// registerCreditOperations() and buildCredits() must form the same operation name, or the buttons
// find nothing to bind to.
constexpr std::string_view kLoadPrefix = "Load";

} // namespace

// The order here is the order on screen, and a slot's index is what its operation hands to
// LoadCredit(). Slots of one kind must stay adjacent: buildCredits() writes a heading at each
// change of kind, so a split group would get its heading twice. The ids are matched exactly
// against the deployment's entries.
const std::array<CreditSlot, CreditSlotCount>& CreditSlots() {
    using K = CreditKind;
    static const std::array<CreditSlot, CreditSlotCount> slots{{
        {"MakersWebsite", K::E_MAKERS},           {"MakersAppPageEnglish", K::E_MAKERS},
        {"MakersAppPageFrench", K::E_MAKERS},     {"AppSocialPage", K::E_SOCIAL},
        {"AppSecondSocialPage", K::E_SOCIAL},     {"PartnerStudio", K::E_PARTNER},
        {"Contributor01", K::E_CONTRIBUTOR},      {"Contributor02", K::E_CONTRIBUTOR},
        {"Contributor03", K::E_CONTRIBUTOR},      {"Contributor04", K::E_CONTRIBUTOR},
        {"Contributor05", K::E_CONTRIBUTOR},      {"Contributor06", K::E_CONTRIBUTOR},
        {"Contributor07", K::E_CONTRIBUTOR},      {"Contributor08", K::E_CONTRIBUTOR},
        {"Contributor09", K::E_CONTRIBUTOR},      {"Contributor10", K::E_CONTRIBUTOR},
        {"Contributor11", K::E_CONTRIBUTOR},      {"Contributor12", K::E_CONTRIBUTOR},
        {"Contributor13", K::E_CONTRIBUTOR},      {"Contributor14", K::E_CONTRIBUTOR},
        {"Contributor15", K::E_CONTRIBUTOR},      {"Contributor16", K::E_CONTRIBUTOR},
        {"Contributor17", K::E_CONTRIBUTOR},      {"Contributor18", K::E_CONTRIBUTOR},
        {"Contributor19", K::E_CONTRIBUTOR},      {"Contributor20", K::E_CONTRIBUTOR},
        {"EquipmentPageEnglish", K::E_EQUIPMENT}, {"EquipmentPageFrench", K::E_EQUIPMENT},
        {"QuotedAuthor1", K::E_AUTHOR},           {"QuotedAuthor2", K::E_AUTHOR},
        {"QuotedAuthor3", K::E_AUTHOR},           {"QuotedAuthor4", K::E_AUTHOR},
        {"QuotedAuthor5", K::E_AUTHOR},           {"QuotedAuthor6", K::E_AUTHOR},
        {"QuotedAuthor7", K::E_AUTHOR},
    }};
    return slots;
}

// The switch has no default, so a compiler can warn when a new kind is left out. A value outside
// the enumeration gives an empty heading.
std::string_view CreditHeading(CreditKind kind) {
    switch (kind) {
    case CreditKind::E_MAKERS:
        return "Made with";
    case CreditKind::E_SOCIAL:
        return "News";
    case CreditKind::E_PARTNER:
        return "Sound partner";
    case CreditKind::E_CONTRIBUTOR:
        return "Voice, type, sound, pictures and code";
    case CreditKind::E_EQUIPMENT:
        return "Sound making";
    case CreditKind::E_AUTHOR:
        return "Authors of the legends";
    }
    return {};
}

// Replaces the whole set, so pointers obtained from entryFor() before this call must not be used
// after it. A list that is already built is not rebuilt.
void InformationScene::setDeploymentSettings(services::storage::InformationSettings settings) {
    deployment() = std::move(settings);
}

const services::storage::InformationSettings& InformationScene::deploymentSettings() {
    return deployment();
}

// With duplicate ids the first entry wins. The pointer leads into the shared settings; null means
// the deployment leaves this slot out.
const services::storage::CreditEntry* InformationScene::entryFor(std::string_view id) {
    for (const auto& entry : deployment().credits) {
        if (entry.id == id) {
            return &entry;
        }
    }
    return nullptr;
}

// The "Load" operations of the credits are not listed here, because registerCreditOperations()
// adds them in a loop once the type is registered.
void InformationScene::reflect(engine::TypeBuilder<InformationScene>& t) {
    reflectBaseScene(t);
    t.field("m_analytics", &InformationScene::m_analytics)
        .field("m_fadeoutscreen", &InformationScene::m_fadeoutscreen)
        .field("m_creditsContent", &InformationScene::m_creditsContent)
        .field("m_creditEntryTemplate", &InformationScene::m_creditEntryTemplate)
        .field("m_creditHeadingTemplate", &InformationScene::m_creditHeadingTemplate)
        .field("m_entryHeight", &InformationScene::m_entryHeight)
        .field("m_headingHeight", &InformationScene::m_headingHeight)
        .operation("OnHomeBtn", &InformationScene::OnHomeBtn)
        .operation("OnLoadMainSceneRequest", &InformationScene::OnLoadMainSceneRequest);
}

// Adds one operation without argument per slot: slot 5, "PartnerStudio", becomes
// "LoadPartnerStudio" and calls LoadCredit(5). A name that is already present is skipped, so a
// second call adds no duplicates.
void registerCreditOperations(engine::TypeInfo& informationScene) {
    const auto& slots = CreditSlots();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const std::string name = std::string(kLoadPrefix) + std::string(slots[i].id);
        if (informationScene.findOperation(name)) {
            continue;
        }
        // The index is captured by value because the operation outlives the loop.
        informationScene.operations.push_back(
            {name, {}, engine::ArgKind::None, [i](engine::Component& c, const engine::Value&) {
                 // The cast holds only for InformationScene components, so the type info passed in
                 // has to be that of InformationScene.
                 static_cast<InformationScene&>(c).LoadCredit(i);
             }});
    }
}

void InformationScene::awake() {
    // The cover goes up before the list is built; start() fades it away.
    if (m_fadeoutscreen) {
        shell::ShowOpaque(*m_fadeoutscreen);
    }
    buildCredits();
}

void InformationScene::start() {
    if (m_analytics) {
        m_analytics->LogScreen(ScreenNames::kInformationScene);
    }
    core::GameManager::Instance().setNeverSleep();
    if (m_fadeoutscreen) {
        // Kept in a member so that leaving during the fade-in can stop it.
        fade_ = shell::FadeIn(*m_fadeoutscreen);
    }
}

// One button per slot the deployment fills, under a heading for each kind, top to bottom.
void InformationScene::buildCredits() {
    if (!m_creditsContent) {
        return;
    }
    engine::Application* application = engine::Application::current();
    if (!application) {
        return;
    }
    auto& scenes = application->scenes();
    // The height used so far, counted downwards, hence the minus sign in the positions. With a
    // heading height of 60 and an entry height of 40, a heading sits at 0, its two entries at -60
    // and -100, and the next heading at -140.
    float y = 0;
    bool first = true;
    CreditKind heading{};
    const auto& slots = CreditSlots();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const auto* entry = entryFor(slots[i].id);
        if (!entry) {
            continue;
        }
        // The flag is needed because the value-initialised kind could equal that of the first
        // filled slot, whose heading would then be skipped. Unfilled slots never get this far, so
        // a kind without entries gets no heading.
        if (first || slots[i].kind != heading) {
            first = false;
            heading = slots[i].kind;
            if (auto* h = m_creditHeadingTemplate.empty()
                              ? nullptr
                              : scenes.instantiate(m_creditHeadingTemplate, m_creditsContent.get())) {
                h->rect().anchoredPosition.y = -y;
                if (auto* text = h->getComponentInChildren<engine::Text>()) {
                    text->setText(std::string(CreditHeading(heading)));
                }
                // Advanced only when a heading was made, so a missing template leaves no gap.
                y += m_headingHeight;
            }
        }
        auto* button = m_creditEntryTemplate.empty()
                           ? nullptr
                           : scenes.instantiate(m_creditEntryTemplate, m_creditsContent.get());
        if (!button) {
            continue;
        }
        button->setName("Credit_" + std::string(slots[i].id));
        button->rect().anchoredPosition.y = -y;
        y += m_entryHeight;
        if (auto* text = button->getComponentInChildren<engine::Text>()) {
            text->setText(entry->displayName);
        }
        // The binding needs the type info, where the "Load" operations live. If the name is not
        // found, the button keeps its label but gets no binding.
        if (auto* b = button->getComponent<engine::Button>(); b && typeInfo()) {
            engine::EventBinding binding;
            binding.target = engine::Handle<engine::Component>(*this);
            binding.operation =
                typeInfo()->findOperation(std::string(kLoadPrefix) + std::string(slots[i].id));
            if (binding.operation) {
                b->onClick.addBinding(std::move(binding));
            }
        }
    }
    // Leaves one entry height free below the last button: with the heights above, one heading and
    // two entries use 140, and the content becomes 180 high.
    m_creditsContent->rect().sizeDelta.y = y + m_entryHeight;
}

void InformationScene::LoadCredit(std::size_t slot) {
    if (slot >= CreditSlots().size()) {
        return;
    }
    // Looked up again on each call instead of being remembered from buildCredits(), so a tap
    // follows the settings as they are now.
    const auto* entry = entryFor(CreditSlots()[slot].id);
    if (!entry) {
        engine::Log::warning("No credit is configured for " + std::string(CreditSlots()[slot].id));
        return;
    }
    // The browser is the platform's concern (no network: it says so); the click is reported anyway.
    engine::Platform::openURL(entry->address);
    AnalyticsReports::ReportCreditTouched(m_analytics.get(), entry->action);
}

void InformationScene::OnHomeBtn() {
    OnLoadMainSceneRequest();
}

void InformationScene::OnLoadMainSceneRequest() {
    const auto load = [] {
        shell::ScreenManager::Instance().LoadMainScene();
    };
    // Without a fade image there is nothing to wait for, so the scene loads at once.
    if (!m_fadeoutscreen) {
        load();
        return;
    }
    // A fade-in that is still running would work on the same image as the fade-out, so it is
    // stopped first. The main scene is loaded by the callback handed to the fade.
    fade_.kill();
    fade_ = shell::FadeOutThen(*m_fadeoutscreen, load,
                               shell::PresentationManager::Instance().m_screenFadeDuration);
}

void InfoButton::OnClicked() {
    PostClickSound(*this);
    shell::ScreenManager::Instance().LoadInformationScene();
}

namespace {
void compose(const std::string& address) {
    // Without this test an empty address would open a message with no recipient.
    if (address.empty()) {
        engine::Log::warning("No contact address is configured");
        return;
    }
    engine::Platform::openURL("mailto:" + address);
}
} // namespace

void OpenEmail::SendFirstContactEmail() {
    compose(deployment().firstContactAddress);
}

void OpenEmail::SendSecondContactEmail() {
    compose(deployment().secondContactAddress);
}

} // namespace settings
