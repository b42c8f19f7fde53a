// The home menu's appearance: the headphone advice of the first showing, the fade-in of the menu,
// stones and title, the title sound, and the newsletter invitation.

#include "home_fixture.hpp"

namespace home_test {

namespace {

// The object must carry a graphic of its own, such as an Image, RawImage or Text; the result is
// not checked for null.
float alpha(engine::SceneObject& o) {
    return o.getComponent<engine::Graphic>()->color().a;
}

} // namespace

// The menu is both invisible and untouchable while the advice is up. InfoLabel is in the list
// because it is a child of its button: the fade has to reach the graphics below an entry, not just
// the entry.
TEST_F(HomeTest, TheFirstShowingAdvisesHeadphonesForFourSecondsThenTheMenuFadesIn) {
    openHome();
    EXPECT_TRUE(active("Headphone"));
    EXPECT_EQ(posted("Play_VO_Headphone_Advice"), 1);
    EXPECT_FALSE(core::GameManager::Instance().m_isFirstLaunch);
    for (const char* name : {"InfoButton", "InfoLabel", "HeartButton", "SettingsButton", "TimerButton",
                             "Stone3", "Reflection", "Title"}) {
        EXPECT_FLOAT_EQ(alpha(object(name)), 0) << name;
    }
    EXPECT_FALSE(component<engine::Button>("InfoButton").interactable);
    EXPECT_FALSE(component<engine::Button>("TimerButton").interactable);
    EXPECT_FALSE(component<engine::Button>("Stone3").interactable); // unseen, so not touched
    // The stones' particle controllers hid themselves at their start; the canvas starts after them.
    EXPECT_FALSE(component<FakeParticleController>("Particles2").shown);

    // The checks at 3.9 and 4.05 seconds close in on the four-second mark. At that point the
    // advice goes, the title sound and animation start, and the buttons work again, before the
    // fade has finished.
    harness().advance(3.9);
    EXPECT_TRUE(active("Headphone"));
    EXPECT_EQ(posted("Play_SFX_1MM_Apparition_Titre"), 0);
    harness().advance(0.15);
    EXPECT_FALSE(active("Headphone"));
    EXPECT_EQ(posted("Play_SFX_1MM_Apparition_Titre"), 1);
    EXPECT_EQ(component<FakeTitleAnimation>("Letters").starts, 1);
    EXPECT_TRUE(component<FakeParticleController>("Particles2").shown);
    EXPECT_TRUE(component<engine::Button>("InfoButton").interactable);
    EXPECT_TRUE(component<engine::Button>("Stone3").interactable);
    // The fade takes about a second. The three seconds after it would reveal a title sound posted
    // twice.
    harness().advance(1.05);
    for (const char* name : {"InfoButton", "InfoLabel", "TimerButton", "Stone3", "Reflection", "Title"}) {
        EXPECT_FLOAT_EQ(alpha(object(name)), 1) << name;
    }
    harness().advance(3);
    EXPECT_EQ(posted("Play_SFX_1MM_Apparition_Titre"), 1);
}

// The invitation also selects a travel behind itself: travel 4, which is presented first and so
// belongs to panel(0).
TEST_F(HomeTest, WithoutAnAddressTheInvitationOpensAtFourSecondsOverTheFirstPresentedTravel) {
    openHome();
    harness().advance(3.9);
    EXPECT_FALSE(active("Invitation"));
    harness().advance(0.15);
    EXPECT_TRUE(active("Invitation"));
    EXPECT_TRUE(active("EmailVeil"));
    const engine::Color veil = component<engine::Image>("EmailVeil").color();
    EXPECT_NEAR(veil.r * 255, 78, 0.01);
    EXPECT_NEAR(veil.a * 255, 164, 0.01);
    EXPECT_EQ(core::GameManager::Instance().m_currentSelectedTravel, 4);
    EXPECT_TRUE(panel(0).shown);
    EXPECT_TRUE(stone(4).selected);
}

// The advice depends on the first showing and the invitation on the address, so one can come
// without the other.
TEST_F(HomeTest, WithTheAddressSentTheFirstShowingHasTheAdviceButNoInvitation) {
    core::GameManager::Instance().init();
    core::GameManager::Instance().set_m_isEmailSend(true);
    openHome();
    EXPECT_TRUE(active("Headphone"));
    harness().advance(5);
    EXPECT_FALSE(active("Headphone"));
    EXPECT_FALSE(active("Invitation"));
    EXPECT_FALSE(active("EmailVeil"));
    EXPECT_EQ(posted("Play_SFX_1MM_Apparition_Titre"), 1);
}

// The address is still unsent here; it is the earlier showing in the same run that keeps the veil
// and the invitation away.
TEST_F(HomeTest, ASecondVisitHasNoAdviceNoInvitationAndTheTitleSoundOnItsFirstFrame) {
    openHome();
    ASSERT_TRUE(harness().loadScene("OtherScene"));
    // Drops the first visit's posts, so the counts below are the second visit's alone.
    audio_->clearCaptureLog();
    ASSERT_TRUE(harness().loadScene("MainScene"));
    EXPECT_FALSE(active("EmailVeil")); // hidden at once by the canvas
    harness().frame();
    EXPECT_FALSE(active("Headphone"));
    EXPECT_EQ(posted("Play_VO_Headphone_Advice"), 0);
    EXPECT_EQ(posted("Play_SFX_1MM_Apparition_Titre"), 1);
    EXPECT_TRUE(component<FakeParticleController>("Particles5").shown);
    EXPECT_TRUE(component<engine::Button>("InfoButton").interactable);
    harness().advance(6);
    EXPECT_FALSE(active("Invitation"));
    EXPECT_FALSE(active("EmailVeil"));
    EXPECT_EQ(posted("Play_SFX_1MM_Apparition_Titre"), 1);
    EXPECT_EQ(canvas().m_firstLaunchAnim, false);
}

// The home scene is left after one second and the clock then runs past the fourth, when the
// invitation was due. A wait that outlived its scene would act on objects that are gone.
TEST_F(HomeTest, TheInvitationWaitsForNothingOnceItsHomeSceneIsGone) {
    openHome();
    harness().advance(1);
    ASSERT_TRUE(harness().loadScene("OtherScene"));
    harness().advance(4);
    EXPECT_EQ(activeScene(), "OtherScene");
    EXPECT_EQ(shell::MainScene::Instance(), nullptr);
}

} // namespace home_test
