// The credits of the deployment settings shipped with the application, and what each does.

#include "engine/platform.hpp"
#include "outreach_fixture.hpp"
#include "services/reporting/reporting.hpp"
#include "services/storage/settings.hpp"
#include "settings/analytics_reporter.hpp"
#include "settings/information_scene.hpp"

#include <map>

namespace settings_test {
namespace {

using settings::CreditKind;
using settings::InformationScene;

// Builds an information scene with the credits read from the application's own settings file, so a
// mistake in that file fails these tests.
class InformationTest : public OutreachTest {
protected:
    void SetUp() override {
        OutreachTest::SetUp();
        std::string error;
        // The macro is a string literal joined to the rest of the path at compile time, so the
        // test does not depend on the working directory.
        auto info = services::storage::readInformationSettings(
            ULO_SOURCE_DIR "/app/settings/ulo.settings.json", &error);
        // Stops here with the parser's reason; the next line would otherwise dereference an empty
        // result.
        ASSERT_TRUE(info) << error;
        shipped = *info;
        // Set before the scene component is created, so that the credits are already in place when
        // it comes to life.
        InformationScene::setDeploymentSettings(shipped);
        auto& o = h().world().createObject("Information");
        reporter = &o.addComponent<settings::AnalyticsReporter>();
        scene = &o.addComponent<InformationScene>();
        // Links the reporter by hand, since this scene is put together in code. Click reports go
        // through it.
        scene->m_analytics = engine::Handle<settings::AnalyticsReporter>(*reporter);
        // Last step of the set-up: whatever was reported before does not count for
        // lastEventAction().
        services::reporting::Reporting::current().clearRecent();
    }
    void TearDown() override {
        // The settings are held outside the scene object, so they are emptied to keep them from
        // reaching later tests.
        InformationScene::setDeploymentSettings({});
        OutreachTest::TearDown();
    }
    // Gives the action of the latest event in the "Information" category, or an empty text if
    // there is none. The search runs from the newest report backwards and passes over reports of
    // other kinds, such as screen views, which have no category.
    std::string lastEventAction() const {
        const auto& recent = services::reporting::Reporting::current().recent();
        for (auto it = recent.rbegin(); it != recent.rend(); ++it) {
            if (it->fields.contains("category") && it->fields["category"] == "Information") {
                return it->fields.value("action", "");
            }
        }
        return {};
    }

    services::storage::InformationSettings shipped;
    settings::AnalyticsReporter* reporter = nullptr;
    InformationScene* scene = nullptr;
};

// The size is compared first because the subtraction would wrap around for a text shorter than the
// tail.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(InformationTest, TheShippedCreditsFillEverySlotWithAPageAndAnActionTextOfTheFixedForm) {
    // The loop below indexes the credits by slot number, so a shorter list has to stop the test
    // here.
    ASSERT_EQ(shipped.credits.size(), settings::CreditSlotCount);
    std::map<CreditKind, int> kinds;
    std::map<std::string, int> actions;
    for (std::size_t i = 0; i < settings::CreditSlotCount; ++i) {
        const auto& slot = settings::CreditSlots()[i];
        const auto& entry = shipped.credits[i];
        // Credits are matched to slots by position, so entries swapped in the settings file would
        // open the wrong page.
        EXPECT_EQ(entry.id, slot.id); // in the order of the scene
        // The map starts a new key at zero, so kinds and texts can be counted without preparing
        // them.
        ++kinds[slot.kind];
        ++actions[entry.action];
        EXPECT_TRUE(entry.address.rfind("https://", 0) == 0 || entry.address.rfind("http://", 0) == 0)
            << entry.address;
        // A known scheme is not enough: the platform itself must accept the address, or the click
        // would open nothing.
        EXPECT_TRUE(engine::Platform::isOpenableURL(entry.address)) << entry.address;
        EXPECT_FALSE(entry.displayName.empty());
        EXPECT_TRUE(endsWith(entry.action, " website clicked") || endsWith(entry.action, " page clicked"))
            << entry.action;
    }
    EXPECT_EQ(kinds[CreditKind::E_MAKERS], 3);
    EXPECT_EQ(kinds[CreditKind::E_SOCIAL], 2);
    EXPECT_EQ(kinds[CreditKind::E_PARTNER], 1);
    EXPECT_EQ(kinds[CreditKind::E_CONTRIBUTOR], 20);
    EXPECT_EQ(kinds[CreditKind::E_EQUIPMENT], 2);
    EXPECT_EQ(kinds[CreditKind::E_AUTHOR], 7);
    // The makers' three share one text; the equipment's two have one each.
    EXPECT_EQ(actions[shipped.credits[0].action], 3);
    // The positions follow from the counts above: 3 + 2 + 1 + 20 = 26 slots come before the two of
    // the equipment, which are therefore 26 and 27.
    EXPECT_NE(shipped.credits[26].action, shipped.credits[27].action);
    EXPECT_FALSE(shipped.firstContactAddress.empty());
    EXPECT_FALSE(shipped.secondContactAddress.empty());
}

TEST_F(InformationTest, EveryCreditOperationOpensItsPageAndReportsItsClickAlsoWithoutNetwork) {
    // Being offline must neither hold back the page nor the report. The override applies to the
    // whole process, so it is taken off again at the end of the test.
    engine::Platform::setReachabilityOverride(engine::NetworkReachability::NotReachable);
    const auto* type = scene->typeInfo();
    ASSERT_NE(type, nullptr);
    for (std::size_t i = 0; i < settings::CreditSlotCount; ++i) {
        // Operations are called by name through the type information, the name being "Load" and
        // the slot's id. An operation that is missing or named differently makes call() fail.
        const std::string operation = "Load" + std::string(settings::CreditSlots()[i].id);
        const std::size_t opened = engine::Platform::openedURLs().size();
        ASSERT_TRUE(type->call(*scene, operation)) << operation;
        // Exactly one page per click. This also makes sure that back() below looks at the page of
        // this click and not at an older one.
        ASSERT_EQ(engine::Platform::openedURLs().size(), opened + 1) << operation;
        EXPECT_EQ(engine::Platform::openedURLs().back(), shipped.credits[i].address);
        EXPECT_EQ(lastEventAction(), shipped.credits[i].action) << operation;
    }
    engine::Platform::setReachabilityOverride(std::nullopt);
}

TEST_F(InformationTest, TheContactButtonsOpenTheComposerToTheMakersAndReportNothing) {
    auto& mail = h().world().createObject("Mail").addComponent<settings::OpenEmail>();
    mail.SendFirstContactEmail();
    EXPECT_EQ(engine::Platform::openedURLs().back(), "mailto:" + shipped.firstContactAddress);
    mail.SendSecondContactEmail();
    EXPECT_EQ(engine::Platform::openedURLs().back(), "mailto:" + shipped.secondContactAddress);
    // The recent list was cleared in SetUp, so an empty text means that neither button reported an
    // event.
    EXPECT_EQ(lastEventAction(), "");
    // A deployment without credits opens nothing and says so.
    InformationScene::setDeploymentSettings({});
    // Taken after the two mails above, so the comparison below covers just the calls made without
    // settings.
    const std::size_t opened = engine::Platform::openedURLs().size();
    scene->LoadCredit(0);
    mail.SendFirstContactEmail();
    EXPECT_EQ(engine::Platform::openedURLs().size(), opened);
    // The message names the slot by its id; slot 0 is the makers' website.
    EXPECT_EQ(logLines("No credit is configured for MakersWebsite"), 1);
}

} // namespace
} // namespace settings_test
