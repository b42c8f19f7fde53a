/*
 * Builds the package list from two constant tables: seven travels, then 35 timer soundscapes. A
 * row holds only what varies; the entry functions derive the bundle, audio file, bank and scene
 * names from its numbers. The bundle and audio names serve the download code as both object keys
 * and local file names, so changing a pattern here changes what is fetched and which files on the
 * device are recognised.
 */
#include "dlc_catalogue.hpp"

#include <string>

namespace content {

namespace {

// The number goes into the file, bank and scene names and is one more than the row's index in
// kTravels. The two description lines may be empty, as in the row numbered 5.
struct TravelRow {
    int number; // 1 to 7
    const char* id;
    const char* name;
    const char* firstLine;
    const char* secondLine;
};

// By travel index 0 to 6.
const TravelRow kTravels[] = {
    {1, "85d25149-3f62-4220-bade-3a985806ad36", "Himalayas", "The Himalayas", "Theme: Take Altitude"},
    {2, "59cbb5c5-d53f-4a24-9730-56b290e80d52", "Sahara", "The Sahara", "Theme: Develop Resilience"},
    {3, "436e470e-3910-4537-9186-a27fab8847a9", "Hawaii", "Hawaii", "Theme: Live Aloha"},
    {4, "349bfa81-95e6-4d5d-9c25-4423aab31e29", "Broceliande", "Broceliande Forest",
     "Theme: Awaken Your Inner Magic"},
    {5, "ffe22743-4a84-4d74-86d6-7fb7bc3047fb", "Amazon river", "", ""},
    {6, "616a4e57-1212-4db9-ba97-5f1a163bd1ac", "Cosmos", "Cosmos", "Theme: Explore Infinity"},
    {7, "1cfa6f4b-0406-480c-b68b-898050167f43", "Deep North", "Deep North", "Theme : find your nature"},
};

// The Amazon travel comes first, then the others in index order.
const int kTravelOrder[] = {4, 0, 1, 2, 3, 5, 6};

// The two numbers together form the audio names, so a pair must not occur twice, or two ids would
// share the same files and banks.
struct TimerRow {
    int travel;     // 1 to 6
    int soundscape; // 1 to 6 within the travel
    const char* id;
    const char* name;
};

// The first soundscape of travel 1 ships with the application and is not a package.
const TimerRow kTimers[] = {
    {1, 2, "52b55219-80dc-4853-9e5a-cb76b9719ff6", "Violin by the river"},
    {1, 3, "d878f65b-4b56-478c-a136-9d494524513e", "Terra koshi bell in the wind"},
    {1, 4, "4a0b1923-9ca8-48ad-9dd5-56e4f99ce005", "Singing Bowl in Tibet"},
    {1, 5, "c9590436-0c2c-4240-b275-2990314b530d", "Shruti Box by the fire"},
    {1, 6, "0b9d5016-a1bd-4963-b55b-38e758fbebd4", "Aqua Koshi bell by the lake"},
    {2, 1, "87354e13-9408-454d-89f2-c5278970cd68", "Sahara1"},
    {2, 2, "27c5fdab-0895-4713-9876-f1eaba68f74e", "Sahara2"},
    {2, 3, "72571271-65a9-4856-b571-8513095cdba4", "Sahara3"},
    {2, 4, "dc023947-093d-4406-8076-cf920ad28ae9", "Sahara4"},
    {2, 5, "fcd5ca02-5eb5-4b8f-a422-3cd73ca587fe", "Sahara5"},
    {2, 6, "2ca4c339-5e0a-4153-bc46-91d2f9ee3d88", "Sahara6"},
    {3, 1, "1add7fd1-e80f-49bf-9364-2a60653cf034", "Hawai1"},
    {3, 2, "e5f8da5a-a540-49ad-9674-70f6773b92b3", "Hawai2"},
    {3, 3, "d613c703-cb3d-44c1-a02e-1b2e1d8eb45a", "Hawai3"},
    {3, 4, "a95e1605-d997-45f8-8ed6-69b9be260f80", "Hawai4"},
    {3, 5, "259d70a5-aed1-42c9-82da-7af4a9725187", "Hawai5"},
    {3, 6, "0a65ffaa-9620-455e-b511-50dba919097f", "Hawai6"},
    {4, 1, "4c993aa8-f65d-44e4-b113-6e52282c663c", "Broceliande1"},
    {4, 2, "a283b5f2-10ae-41e0-89b6-6cd644d85847", "Broceliande2"},
    {4, 3, "bd7a2993-a667-446c-98c8-2aefa4461f64", "Broceliande3"},
    {4, 4, "dfcf0c92-f03a-49f6-885c-fe4d439c89ad", "Broceliande4"},
    {4, 5, "f98e09c2-458a-4994-a9d2-9452216267f5", "Broceliande5"},
    {4, 6, "4658c7c3-cfb5-4b39-80de-d4768f53d0c9", "Broceliande6"},
    {5, 1, "ae77783d-66db-4ce3-8bb9-aa5d7f5a0e0d", "Amazonie1"},
    {5, 2, "e3baa902-b57e-4c9b-8793-bc91940c3238", "Amazonie2"},
    {5, 3, "3a2419df-5f51-4f67-b1cb-fd539659ef7d", "Amazonie3"},
    {5, 4, "2ab5eaed-14fb-4758-8d41-b4be7e8b003f", "Amazonie4"},
    {5, 5, "9bc9202e-0b3d-45e5-892a-d57e20c23fa7", "Amazonie5"},
    {5, 6, "8b854bbf-e121-412a-bfa1-00ed57cfe899", "Amazonie6"},
    {6, 1, "ebd665e5-d32a-4b13-a201-0f7a4d874e1a", "Cosmos1"},
    {6, 2, "73c0bc4f-278f-45dd-b69e-1328b82a9ec6", "Cosmos2"},
    {6, 3, "fc81d5b0-342a-41cd-b7c4-03b191eacda4", "Cosmos3"},
    {6, 4, "4924097f-6acc-42e8-a984-116b9d1f3e16", "Cosmos4"},
    {6, 5, "af67cfc5-4770-4017-b12e-d5374fc36eb1", "Cosmos5"},
    {6, 6, "f6f0bcf8-81ad-44c1-bb46-0b0fadce9799", "Cosmos6"},
};

// Scene kinds 0 to 6 of a travel; the other kinds have no travel scene.
const char* const kTravelSceneBases[] = {
    "MapScene",           "MyMeditationScene", "MyTravelMeditationScene", "TravelJournalInGameScene",
    "TravelJournalScene", "ActivityScene",     "DrawingsLibraryScene",
};

// Pads numbers below ten with one zero: 7 gives 07 and 12 stays 12.
std::string twoDigits(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

// Bundle and audio file names take the plain number, bank names the padded one. Travel 3 gives
// ulo_travel_3_full_en, ULO_TRAVEL_3_FULL_EN.pck and SoundBank_Ulo_Voyage_03_Full.
DlcData travelEntry(const TravelRow& row) {
    const std::string t = std::to_string(row.number);
    const std::string tt = twoDigits(row.number);
    // Scenes of travel 1 carry no number: kind 0 is MapScene for travel 1 but MapScene3 for travel
    // 3.
    const std::string suffix = row.number == 1 ? "" : t;
    DlcData d;
    d.m_dlcDataId = row.id;
    d.m_localizeName = row.name;
    d.m_bundleAmorceFileName = "ulo_travel_" + t + "_amorce_en";
    d.m_bundleFullFileName = "ulo_travel_" + t + "_full_en";
    d.m_audioDataAmorceFilename = "ULO_TRAVEL_" + t + "_AMORCE_EN.pck";
    d.m_audioDataFullFilename = "ULO_TRAVEL_" + t + "_FULL_EN.pck";
    d.m_soundAmorceBankname = "SoundBank_Ulo_Voyage_" + tt + "_Amorce";
    d.m_soundFullBankname = "SoundBank_Ulo_Voyage_" + tt + "_Full";
    d.m_dlcDescriptionFirstLine = row.firstLine;
    d.m_dlcDescriptionSecondLine = row.secondLine;
    // The position in kTravelSceneBases is the scene kind, so reordering that table would assign
    // scenes to the wrong kinds. Slots past its seven entries are not written here.
    for (std::size_t kind = 0; kind < std::size(kTravelSceneBases); ++kind) {
        d.m_typeOfSceneArray[kind] = kTravelSceneBases[kind] + suffix;
    }
    return d;
}

// Sets no bundle names, scenes or description lines. halfFiles adds bundle and manifest rows only
// for a bundle name that is not empty.
DlcData timerEntry(const TimerRow& row) {
    const std::string t = std::to_string(row.travel);
    const std::string nn = twoDigits(row.soundscape);
    DlcData d;
    d.m_dlcDataId = row.id;
    d.m_localizeName = row.name;
    d.m_audioDataAmorceFilename = "ULO_TRAVEL_" + t + "_TIMER_" + nn + "_AMORCE.pck";
    d.m_audioDataFullFilename = "ULO_TRAVEL_" + t + "_TIMER_" + nn + "_FULL.pck";
    // The zero before the travel number is literal, which fits the table's range of 1 to 6; only
    // the soundscape goes through twoDigits. Travel 4, soundscape 2 gives
    // SoundBank_Ulo_Voyage_04_Timer_02_Amorce.
    d.m_soundAmorceBankname = "SoundBank_Ulo_Voyage_0" + t + "_Timer_" + nn + "_Amorce";
    d.m_soundFullBankname = "SoundBank_Ulo_Voyage_0" + t + "_Timer_" + nn + "_Full";
    return d;
}

} // namespace

// Each call builds a new vector of 42 entries, with the travels ahead of the timers.
std::vector<DlcData> BuildDlcCatalogue() {
    std::vector<DlcData> out;
    // The values are indexes into kTravels, not travel numbers: the leading 4 picks the row
    // numbered 5.
    for (int index : kTravelOrder) {
        out.push_back(travelEntry(kTravels[index]));
    }
    // Timers keep their table order, so moving a row moves the package in the catalogue.
    for (const auto& row : kTimers) {
        out.push_back(timerEntry(row));
    }
    return out;
}

} // namespace content
