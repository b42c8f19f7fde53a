// When a half's audio is loaded, asserted through the audio engine's capture log.

#include "content/ulo_package_loaders.hpp"
#include "content_fixture.hpp"
#include "engine/log.hpp"
#include "engine/world.hpp"

using namespace content;

namespace content_test {
namespace {

using audio::CallKind;
using engine::Log;

// captured() counts the logged calls of one kind with one name, and capturedKind() those of a kind
// under any name. A call is logged whether or not it succeeds, so isBankLoaded() is asked
// separately where the result matters.
class AudioLoadingTest : public PackageTest {};

TEST_F(AudioLoadingTest, MapWithoutItsFullHalfLoadsOnlyTheFirstHalf) {
    putOnDevice(kHimalayas, Half::Amorce);
    dlc().LoadSoundAmorce(kHimalayas);
    // With false, the files must be present: the missing half is reported in the log and the audio
    // engine is never asked for its bank.
    dlc().LoadSoundFull(kHimalayas, false);
    EXPECT_EQ(captured(CallKind::AddBasePath, localFolder(kHimalayas).string()), 1);
    EXPECT_EQ(captured(CallKind::LoadPackage, "ULO_TRAVEL_1_AMORCE_EN.pck"), 1);
    EXPECT_EQ(captured(CallKind::LoadBank, "SoundBank_Ulo_Voyage_01_Amorce"), 1);
    EXPECT_EQ(captured(CallKind::LoadBank, "SoundBank_Ulo_Voyage_01_Full"), 0);
    EXPECT_TRUE(Log::contains("Full Dlc Data not available!"));
    EXPECT_TRUE(audio_->isBankLoaded("SoundBank_Ulo_Voyage_01_Amorce"));
}

TEST_F(AudioLoadingTest, MissingFirstHalfIsNotLoaded) {
    dlc().LoadSoundAmorce(kHimalayas);
    EXPECT_TRUE(Log::contains("Amorce Dlc Data not available!"));
    EXPECT_EQ(capturedKind(CallKind::LoadBank), 0);
}

TEST_F(AudioLoadingTest, PresentTimerFullHalfBecomesReadyAndIsLoaded) {
    putOnDevice(kTimerSahara1, Half::Full);
    ASSERT_EQ(data(kTimerSahara1).m_dlcFullState, DlcState::E_NONE);
    // The files are there but the recorded state is still E_NONE. The load looks at the device
    // itself, moves the state to E_READY and goes on, so no earlier check is needed.
    dlc().LoadSoundFull(kTimerSahara1, false);
    EXPECT_EQ(data(kTimerSahara1).m_dlcFullState, DlcState::E_READY);
    EXPECT_EQ(captured(CallKind::LoadPackage, "ULO_TRAVEL_2_TIMER_01_FULL.pck"), 1);
    EXPECT_EQ(captured(CallKind::LoadBank, "SoundBank_Ulo_Voyage_02_Timer_01_Full"), 1);
    EXPECT_TRUE(audio_->isBankLoaded("SoundBank_Ulo_Voyage_02_Timer_01_Full"));
}

TEST_F(AudioLoadingTest, ForcedLoadOfMissingFilesLeavesTheFailureToTheAudioEngine) {
    // With true, the presence check is skipped. The call for the bank is made and logged although
    // no file exists, and the bank does not become loaded.
    dlc().LoadSoundFull(kTimerSahara1, true);
    EXPECT_FALSE(Log::contains("Full Dlc Data not available!"));
    EXPECT_EQ(captured(CallKind::LoadBank, "SoundBank_Ulo_Voyage_02_Timer_01_Full"), 1);
    EXPECT_FALSE(audio_->isBankLoaded("SoundBank_Ulo_Voyage_02_Timer_01_Full"));
}

TEST_F(AudioLoadingTest, EachLoadMomentLoadsAgain) {
    putOnDevice(kTimerSahara1, Half::Amorce);
    dlc().LoadSoundAmorce(kTimerSahara1);
    // No memory of the first load holds this one back, so the audio engine is asked twice for the
    // same bank.
    dlc().LoadSoundAmorce(kTimerSahara1);
    EXPECT_EQ(captured(CallKind::LoadBank, "SoundBank_Ulo_Voyage_02_Timer_01_Amorce"), 2);
}

TEST_F(AudioLoadingTest, HomeSceneUnloadsEveryPackageBankOnceAndLoadsTheCoreBank) {
    RegisterContentTypes();
    dlc().UnloadAllDLCSoundBank();
    auto& home = harness_->world().createObject("MainSceneAudio");
    home.addComponent<UloPackageLoaderMainScene>();
    // Two unloads for each catalogue entry, so adding an entry raises this number by two. The
    // count is taken after the component was added, which shows that the component does not repeat
    // the unloading done above.
    EXPECT_EQ(capturedKind(CallKind::UnloadBank), 84);
    for (int i = 0; i < dlc().getDlcCount(); ++i) {
        EXPECT_EQ(captured(CallKind::UnloadBank, dlc().getDlcData(i)->m_soundAmorceBankname), 1);
        EXPECT_EQ(captured(CallKind::UnloadBank, dlc().getDlcData(i)->m_soundFullBankname), 1);
    }
    // The first two unloads are the Amazon travel's, in catalogue order.
    std::vector<std::string> unloads;
    for (const auto& e : audio_->captureLog()) {
        if (e.kind == CallKind::UnloadBank) {
            unloads.push_back(e.name);
        }
    }
    // Within an entry the Amorce bank is unloaded before the Full one.
    EXPECT_EQ(unloads[0], "SoundBank_Ulo_Voyage_05_Amorce");
    EXPECT_EQ(unloads[1], "SoundBank_Ulo_Voyage_05_Full");
    EXPECT_EQ(captured(CallKind::LoadPackage, "ULO_CORE_EN.pck"), 1);
    // Names are compared as they were passed: the core bank is requested with ".bnk", the banks of
    // the travel packages without it.
    EXPECT_EQ(captured(CallKind::LoadBank, "SoundBank_Ulo_Core.bnk"), 1);
}

TEST_F(AudioLoadingTest, TimerSceneLoadsItsCorePackageThenItsBank) {
    auto& timer = harness_->world().createObject("TimerAudio");
    timer.addComponent<UloPackageLoaderTimer>();
    // Both kinds go into one list to keep their order, because the bank is looked for in the
    // package and has to come second. No frame is run after addComponent(), so the loading has
    // happened by the time it returns.
    std::vector<std::pair<CallKind, std::string>> calls;
    for (const auto& e : audio_->captureLog()) {
        if (e.kind == CallKind::LoadPackage || e.kind == CallKind::LoadBank) {
            calls.emplace_back(e.kind, e.name);
        }
    }
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], std::pair(CallKind::LoadPackage, std::string("ULO_TRAVEL_1_TIMER_01_CORE.pck")));
    EXPECT_EQ(calls[1],
              std::pair(CallKind::LoadBank, std::string("SoundBank_Ulo_Voyage_01_Timer_01_Core.bnk")));
}

} // namespace
} // namespace content_test
