// The fixed table of packages: order, identifiers, names, file and bank names, scene names.

#include "content/dlc_manager.hpp"
#include "engine/log.hpp"

#include <gtest/gtest.h>

using namespace content;

namespace {

// One expected package, whose position in kExpected is its catalogue index. File, bank and scene
// names are not stored: the tests build them from travel and soundscape, so Sahara1 with 2 and 1
// leads to "ULO_TRAVEL_2_TIMER_01_AMORCE.pck".
struct Row {
    const char* id;
    const char* name;
    int travel;     // T, 1 to 7
    int soundscape; // NN for timer packages, 0 for travels
};

// Catalogue order: the Amazon travel, the other travels, then the 35 timer soundscapes.
const Row kExpected[] = {
    {"ffe22743-4a84-4d74-86d6-7fb7bc3047fb", "Amazon river", 5, 0},
    {"85d25149-3f62-4220-bade-3a985806ad36", "Himalayas", 1, 0},
    {"59cbb5c5-d53f-4a24-9730-56b290e80d52", "Sahara", 2, 0},
    {"436e470e-3910-4537-9186-a27fab8847a9", "Hawaii", 3, 0},
    {"349bfa81-95e6-4d5d-9c25-4423aab31e29", "Broceliande", 4, 0},
    {"616a4e57-1212-4db9-ba97-5f1a163bd1ac", "Cosmos", 6, 0},
    {"1cfa6f4b-0406-480c-b68b-898050167f43", "Deep North", 7, 0},
    {"52b55219-80dc-4853-9e5a-cb76b9719ff6", "Violin by the river", 1, 2},
    {"d878f65b-4b56-478c-a136-9d494524513e", "Terra koshi bell in the wind", 1, 3},
    {"4a0b1923-9ca8-48ad-9dd5-56e4f99ce005", "Singing Bowl in Tibet", 1, 4},
    {"c9590436-0c2c-4240-b275-2990314b530d", "Shruti Box by the fire", 1, 5},
    {"0b9d5016-a1bd-4963-b55b-38e758fbebd4", "Aqua Koshi bell by the lake", 1, 6},
    {"87354e13-9408-454d-89f2-c5278970cd68", "Sahara1", 2, 1},
    {"27c5fdab-0895-4713-9876-f1eaba68f74e", "Sahara2", 2, 2},
    {"72571271-65a9-4856-b571-8513095cdba4", "Sahara3", 2, 3},
    {"dc023947-093d-4406-8076-cf920ad28ae9", "Sahara4", 2, 4},
    {"fcd5ca02-5eb5-4b8f-a422-3cd73ca587fe", "Sahara5", 2, 5},
    {"2ca4c339-5e0a-4153-bc46-91d2f9ee3d88", "Sahara6", 2, 6},
    {"1add7fd1-e80f-49bf-9364-2a60653cf034", "Hawai1", 3, 1},
    {"e5f8da5a-a540-49ad-9674-70f6773b92b3", "Hawai2", 3, 2},
    {"d613c703-cb3d-44c1-a02e-1b2e1d8eb45a", "Hawai3", 3, 3},
    {"a95e1605-d997-45f8-8ed6-69b9be260f80", "Hawai4", 3, 4},
    {"259d70a5-aed1-42c9-82da-7af4a9725187", "Hawai5", 3, 5},
    {"0a65ffaa-9620-455e-b511-50dba919097f", "Hawai6", 3, 6},
    {"4c993aa8-f65d-44e4-b113-6e52282c663c", "Broceliande1", 4, 1},
    {"a283b5f2-10ae-41e0-89b6-6cd644d85847", "Broceliande2", 4, 2},
    {"bd7a2993-a667-446c-98c8-2aefa4461f64", "Broceliande3", 4, 3},
    {"dfcf0c92-f03a-49f6-885c-fe4d439c89ad", "Broceliande4", 4, 4},
    {"f98e09c2-458a-4994-a9d2-9452216267f5", "Broceliande5", 4, 5},
    {"4658c7c3-cfb5-4b39-80de-d4768f53d0c9", "Broceliande6", 4, 6},
    {"ae77783d-66db-4ce3-8bb9-aa5d7f5a0e0d", "Amazonie1", 5, 1},
    {"e3baa902-b57e-4c9b-8793-bc91940c3238", "Amazonie2", 5, 2},
    {"3a2419df-5f51-4f67-b1cb-fd539659ef7d", "Amazonie3", 5, 3},
    {"2ab5eaed-14fb-4758-8d41-b4be7e8b003f", "Amazonie4", 5, 4},
    {"9bc9202e-0b3d-45e5-892a-d57e20c23fa7", "Amazonie5", 5, 5},
    {"8b854bbf-e121-412a-bfa1-00ed57cfe899", "Amazonie6", 5, 6},
    {"ebd665e5-d32a-4b13-a201-0f7a4d874e1a", "Cosmos1", 6, 1},
    {"73c0bc4f-278f-45dd-b69e-1328b82a9ec6", "Cosmos2", 6, 2},
    {"fc81d5b0-342a-41cd-b7c4-03b191eacda4", "Cosmos3", 6, 3},
    {"4924097f-6acc-42e8-a984-116b9d1f3e16", "Cosmos4", 6, 4},
    {"af67cfc5-4770-4017-b12e-d5374fc36eb1", "Cosmos5", 6, 5},
    {"f6f0bcf8-81ad-44c1-bb46-0b0fadce9799", "Cosmos6", 6, 6},
};

// The manager is one shared instance, so every test here starts from a freshly filled table and
// leaves a reset one behind.
class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset has to come before init(), because init() leaves an already filled table
        // alone. Without it, a staging flag or a package state set by an earlier test would still
        // be there.
        DLCManager::ResetForTests();
        DLCManager::Instance().init();
        // Cleared last, so that anything logged during init() cannot satisfy or spoil a later
        // check on the log.
        engine::Log::clear();
    }
    void TearDown() override { DLCManager::ResetForTests(); }
    DLCManager& dlc() { return DLCManager::Instance(); }
};

// Walks the manager and kExpected side by side, then reaches the same entry by index and by
// identifier.
TEST_F(CatalogueTest, FortyTwoEntriesInCatalogueOrderWithTheirNames) {
    ASSERT_EQ(dlc().getDlcCount(), 42);
    // The loop below indexes kExpected up to 41, so a shorter table must stop the test here
    // instead of being read past its end. 7 travels and 35 timers make 42.
    ASSERT_EQ(std::size(kExpected), 42u);
    for (int i = 0; i < 42; ++i) {
        const Row& row = kExpected[i];
        const DlcData* d = dlc().getDlcData(i);
        // Must be an ASSERT: the following lines dereference d.
        ASSERT_NE(d, nullptr) << i;
        EXPECT_EQ(d->m_dlcDataId, row.id) << i;
        // 32 hexadecimal digits and 4 hyphens.
        EXPECT_EQ(d->m_dlcDataId.size(), 36u);
        EXPECT_EQ(d->m_localizeName, row.name) << i;
        // Compares pointers: both lookups must return the very same entry, not an equal copy.
        // Tests that change a state through one lookup and read it through another rely on this.
        EXPECT_EQ(dlc().getDlcData(std::string(row.id)), d);
        EXPECT_EQ(dlc().getLocalizedName(row.id), row.name);
        // Holds although both halves are still E_NONE, so being available does not mean being on
        // the device.
        EXPECT_TRUE(dlc().IsDlcAvailable(row.id));
        EXPECT_EQ(d->m_dlcAmorceState, DlcState::E_NONE);
        EXPECT_EQ(d->m_dlcFullState, DlcState::E_NONE);
        EXPECT_EQ(d->m_amorceAssetBundle, nullptr);
    }
}

// Names follow the travel number, not the catalogue index. The two differ: index 0 is travel 5,
// and index 1 is travel 1.
TEST_F(CatalogueTest, TravelFileBankAndSceneNames) {
    // The position in this array is cast to TypeOfScene, so the order must match the first seven
    // values of that enum.
    const std::string kinds[] = {
        "MapScene",           "MyMeditationScene", "MyTravelMeditationScene", "TravelJournalInGameScene",
        "TravelJournalScene", "ActivityScene",     "DrawingsLibraryScene"};
    // The travels fill indices 0 to 6.
    for (int i = 0; i < 7; ++i) {
        const Row& row = kExpected[i];
        const DlcData& d = *dlc().getDlcData(i);
        const std::string t = std::to_string(row.travel);
        EXPECT_EQ(d.m_bundleAmorceFileName, "ulo_travel_" + t + "_amorce_en");
        EXPECT_EQ(d.m_bundleFullFileName, "ulo_travel_" + t + "_full_en");
        EXPECT_EQ(d.m_audioDataAmorceFilename, "ULO_TRAVEL_" + t + "_AMORCE_EN.pck");
        EXPECT_EQ(d.m_audioDataFullFilename, "ULO_TRAVEL_" + t + "_FULL_EN.pck");
        EXPECT_EQ(d.m_soundAmorceBankname, "SoundBank_Ulo_Voyage_0" + t + "_Amorce");
        EXPECT_EQ(d.m_soundFullBankname, "SoundBank_Ulo_Voyage_0" + t + "_Full");
        // Travel 1 has no number in its scene names: its map is "MapScene", while travel 7 has
        // "MapScene7". File and bank names keep the number for travel 1 too.
        const std::string suffix = row.travel == 1 ? "" : t;
        for (int k = 0; k < 7; ++k) {
            EXPECT_EQ(dlc().getStringOfTheScene(row.id, static_cast<TypeOfScene>(k)), kinds[k] + suffix);
        }
        // Kinds 7 to 10 have no scene in a travel. The answer is nullopt, which differs from the
        // empty string given for an unknown package.
        for (int k = 7; k < 11; ++k) {
            EXPECT_EQ(dlc().getStringOfTheScene(row.id, static_cast<TypeOfScene>(k)), std::nullopt);
        }
    }
    // These literals do not go through the concatenation above, so a mistake in how the expected
    // names are built would show up here.
    EXPECT_EQ(dlc().getDlcData(0)->m_bundleAmorceFileName, "ulo_travel_5_amorce_en");
    EXPECT_EQ(dlc().getDlcData(0)->m_audioDataFullFilename, "ULO_TRAVEL_5_FULL_EN.pck");
    EXPECT_EQ(dlc().getDlcData(0)->m_soundAmorceBankname, "SoundBank_Ulo_Voyage_05_Amorce");
    EXPECT_EQ(dlc().getStringOfTheScene("85d25149-3f62-4220-bade-3a985806ad36", TypeOfScene::E_MAP_SCENE),
              "MapScene");
    EXPECT_EQ(dlc().getStringOfTheScene("1cfa6f4b-0406-480c-b68b-898050167f43", TypeOfScene::E_MAP_SCENE),
              "MapScene7");
}

TEST_F(CatalogueTest, TravelDescriptionLines) {
    // One pair for each travel in catalogue order, so the empty first pair belongs to the Amazon.
    // The comparison is exact, spacing and punctuation included.
    const std::pair<const char*, const char*> lines[] = {
        {"", ""},
        {"The Himalayas", "Theme: Take Altitude"},
        {"The Sahara", "Theme: Develop Resilience"},
        {"Hawaii", "Theme: Live Aloha"},
        {"Broceliande Forest", "Theme: Awaken Your Inner Magic"},
        {"Cosmos", "Theme: Explore Infinity"},
        {"Deep North", "Theme : find your nature"},
    };
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(dlc().getDlcData(i)->m_dlcDescriptionFirstLine, lines[i].first);
        EXPECT_EQ(dlc().getDlcData(i)->m_dlcDescriptionSecondLine, lines[i].second);
    }
}

// A timer package has two audio packages with their banks, and no bundle, description or scene.
// Code that handles a package's files must therefore accept an empty bundle name.
TEST_F(CatalogueTest, TimerPackagesHaveAudioOnly) {
    // Timers start right after the seven travels and run to the last index, 41.
    for (int i = 7; i < 42; ++i) {
        const Row& row = kExpected[i];
        const DlcData& d = *dlc().getDlcData(i);
        const std::string t = std::to_string(row.travel);
        // A single leading zero is enough while soundscapes run from 1 to 6. A soundscape 10 would
        // give "010" here.
        const std::string nn = "0" + std::to_string(row.soundscape);
        EXPECT_EQ(d.m_bundleAmorceFileName, "");
        EXPECT_EQ(d.m_bundleFullFileName, "");
        EXPECT_EQ(d.m_dlcDescriptionFirstLine, "");
        EXPECT_EQ(d.m_dlcDescriptionSecondLine, "");
        EXPECT_EQ(d.m_audioDataAmorceFilename, "ULO_TRAVEL_" + t + "_TIMER_" + nn + "_AMORCE.pck");
        EXPECT_EQ(d.m_audioDataFullFilename, "ULO_TRAVEL_" + t + "_TIMER_" + nn + "_FULL.pck");
        EXPECT_EQ(d.m_soundAmorceBankname, "SoundBank_Ulo_Voyage_0" + t + "_Timer_" + nn + "_Amorce");
        EXPECT_EQ(d.m_soundFullBankname, "SoundBank_Ulo_Voyage_0" + t + "_Timer_" + nn + "_Full");
        // With no bundle there is nothing to hold a scene, so all 11 kinds answer nullopt.
        for (int k = 0; k < 11; ++k) {
            EXPECT_EQ(dlc().getStringOfTheScene(row.id, static_cast<TypeOfScene>(k)), std::nullopt);
        }
    }
    // Sahara1 written out in full: the travel is a bare "2" in the audio file name but a padded
    // "02" in the bank name.
    EXPECT_EQ(dlc().getDlcData("87354e13-9408-454d-89f2-c5278970cd68")->m_audioDataAmorceFilename,
              "ULO_TRAVEL_2_TIMER_01_AMORCE.pck");
    EXPECT_EQ(dlc().getDlcData("87354e13-9408-454d-89f2-c5278970cd68")->m_soundFullBankname,
              "SoundBank_Ulo_Voyage_02_Timer_01_Full");
    EXPECT_EQ(dlc().getDlcData(41)->m_dlcDataId, "f6f0bcf8-81ad-44c1-bb46-0b0fadce9799");
}

// Each lookup has its own way to report a miss: a null pointer, false, "N/D", or an empty string
// with a log message.
TEST_F(CatalogueTest, UnknownIdentifiersAndIndices) {
    // 42 is one past the last entry and -1 is below the first. Both bounds give null.
    EXPECT_EQ(dlc().getDlcData(42), nullptr);
    EXPECT_EQ(dlc().getDlcData(-1), nullptr);
    EXPECT_EQ(dlc().getDlcData(std::string("nope")), nullptr);
    EXPECT_FALSE(dlc().IsDlcAvailable("nope"));
    EXPECT_EQ(dlc().getLocalizedName(""), "N/D");
    // Checked before the scene lookup, so that the message found afterwards can only come from
    // that call.
    EXPECT_FALSE(engine::Log::contains("Scene not found!"));
    // An empty optional would not equal std::string(), so this expects a present but empty string.
    EXPECT_EQ(dlc().getStringOfTheScene("nope", TypeOfScene::E_MAP_SCENE), std::string());
    EXPECT_TRUE(engine::Log::contains("Scene not found!"));
    // The identifier is known here, but no amorce bundle is loaded after init(), so there is no
    // path to return.
    EXPECT_EQ(dlc().getScenePathInAmorceBundle("85d25149-3f62-4220-bade-3a985806ad36", "MapScene"), "");
}

TEST_F(CatalogueTest, RemotePrefixAndIdempotentInit) {
    EXPECT_EQ(dlc().getBaseAppId(), "ulo-android-production-en");
    // The flag takes effect on the next getBaseAppId() call, with no new init().
    dlc().m_useStagingData = true;
    EXPECT_EQ(dlc().getBaseAppId(), "ulo-android-staging-en");
    dlc().init(); // already filled: keeps the staging choice and the 42 entries
    EXPECT_EQ(dlc().getDlcCount(), 42);
    EXPECT_TRUE(dlc().m_useStagingData);
}

// Needs no manager, so it runs without the fixture.
TEST(DlcDataTest, NewEntryAndResetInfo) {
    DlcData d;
    EXPECT_EQ(d.m_dlcAmorceState, DlcState::E_NONE);
    EXPECT_EQ(d.m_dlcFullState, DlcState::E_NONE);
    // Slots start as nullopt, not as empty strings. writeHalf in the package fixture relies on
    // that difference to skip kinds without a scene.
    for (const auto& s : d.m_typeOfSceneArray) {
        EXPECT_EQ(s, std::nullopt);
    }
    // All six fields get a non-zero value first, otherwise a field that ResetInfo() forgot would
    // still pass.
    d.m_amorceDowloadProgress = d.m_fullDowloadProgress = 50;
    d.m_previousAmorceDowloadProgress = d.m_previousFullDowloadProgress = 40;
    d.m_amorceDowloadStallTimer = d.m_fullDowloadStallTimer = 3;
    d.ResetInfo();
    for (float f :
         {d.m_amorceDowloadProgress, d.m_fullDowloadProgress, d.m_previousAmorceDowloadProgress,
          d.m_previousFullDowloadProgress, d.m_amorceDowloadStallTimer, d.m_fullDowloadStallTimer}) {
        EXPECT_EQ(f, 0.0f);
    }
    // The numbers are pinned because E_READY is 0: a state that was merely zeroed would read as
    // ready, so a new entry has to be set to E_NONE explicitly.
    EXPECT_EQ(static_cast<int>(DlcState::E_READY), 0);
    EXPECT_EQ(static_cast<int>(DlcState::E_LOADING), 1);
    EXPECT_EQ(static_cast<int>(DlcState::E_NONE), 2);
}

} // namespace
