/*
 * Keeps the player's progress in one save context in memory and gives checked access to it by
 * travel, step, timer and meditation length. init loads the context and sends its volumes to the
 * sound service; loading also picks the file name that SaveTravelData writes to, so init belongs
 * before any save. Getters answer an index outside the lists with a neutral value such as 0, -1 or
 * false, and setters ignore it. Step states, play counts and volumes are saved as they change,
 * while last-played markers, drawings and timer counts change in memory and reach the file with
 * the next save.
 */
#include "core/game_manager.hpp"

#include "core/file_system.hpp"
#include "engine/log.hpp"
#include "engine/platform.hpp"
#include "services/sound.hpp"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <new>
#include <optional>

namespace core {

namespace {

// PadAndRepairAfterLoad leaves a step list longer than TravelStepCount as it is, so At alone would
// accept a step past that count.
bool IsTravelStepIndex(int step) {
    return step >= 0 && step < TravelStepCount;
}

// Gives nullptr for an index outside the list: with 10 entries, 0 to 9 are accepted. The pointer
// leads into the vector itself, so it must not be held across a call that grows or replaces the
// list, such as ResetTravelSaveData.
template <class V>
V* At(std::vector<V>& list, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < list.size()
               ? &list[static_cast<std::size_t>(index)]
               : nullptr;
}

template <class V>
const V* At(const std::vector<V>& list, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < list.size()
               ? &list[static_cast<std::size_t>(index)]
               : nullptr;
}

// Counters read from a file may already be at the top of their range.
void Increment(std::int32_t& counter) {
    // At the top the counter stays where it is, because signed overflow is undefined behaviour.
    if (counter < INT32_MAX) {
        ++counter;
    }
}

// An enum can hold a number outside its named values, for instance after a cast. Such a length
// becomes -1, which callers test for before they index an array.
int LengthIndex(MediatationLength length) {
    const int index = static_cast<int>(length);
    return IsMediatationLength(index) ? index : -1;
}

} // namespace

// A parabola that rises steeply at first and levels out at 1: 0 gives -96, 0.5 gives -19.5 and 1
// gives 6. The clamp is needed because the curve falls again past 1; an input of 2 would come out
// at -96, as low as 0.
float VolumeCurve(float volume) {
    const float v = std::clamp(volume, 0.0f, 1.0f);
    return -102.0f * v * (v - 2.0f) - 96.0f;
}

GameManager& GameManager::Instance() {
    // Built on first use and never destroyed, so scenes torn down at exit still find it.
    static GameManager* const instance = new GameManager();
    return *instance;
}

// Destroys the object and builds a new one in the same storage, so references obtained from
// Instance() still name the live object. Pointers to its travel or timer records do not survive
// the call.
void GameManager::ResetForTests() {
    GameManager& instance = Instance();
    instance.~GameManager();
    new (&instance) GameManager();
}

// --- life cycle ------------------------------------------------------------------------------------

void GameManager::init() {
    // A second call must not load again, since that would replace progress changed in memory but
    // not yet saved.
    if (m_isInit) {
        return;
    }
    LoadSaveContext();
    // The volumes come from the context, so this has to follow the load.
    RefreshSoundVolumes();
    m_isInit = true;
}

// Settles two things together: which progress this run starts from and which file it saves to.
// Normally both are the main file; after a failed read both move to the side file.
void GameManager::LoadSaveContext() {
    m_saveFileName = std::string(SavedDataFileName);
    const std::string sideName = std::string(SavedDataFileName) + std::string(RecoveredSuffix);
    std::optional<SaveContext> loaded;
    LoadReport report;
    FileSystem::LoadJsonFromSavedDataPath(SavedDataFileName, loaded, &report, SaveFileListBounds());
    if (report.status == LoadStatus::ReadFailed) {
        // An I/O error is not a damaged file: the file stays as it is for a later run, and this
        // run saves beside it. A side file left by an earlier such run holds newer progress.
        m_saveFileName = sideName;
        engine::Log::error("Progress in " + FileSystem::SavedDataPath(SavedDataFileName).string() +
                           " could not be read (" + report.error +
                           "); it is left untouched and this run saves to " +
                           FileSystem::SavedDataPath(sideName).string());
        LoadReport sideReport;
        // If the side file yields no record either, the run starts with new progress and still
        // saves under the side name, so the main file is not overwritten.
        FileSystem::LoadJsonFromSavedDataPath(sideName, loaded, &sideReport, SaveFileListBounds());
    } else if (report.status == LoadStatus::Read) {
        std::error_code ec;
        // The side file is mentioned in the log but neither merged nor deleted, so the message
        // comes back at each later start that finds it.
        if (std::filesystem::exists(FileSystem::SavedDataPath(sideName), ec)) {
            engine::Log::info(
                FileSystem::SavedDataPath(sideName).string() +
                " is left from a run that could not read the progress file; the progress file is used");
        }
    }
    if (!loaded) {
        // No file, or one that could not be read: new progress. Nothing is written until the first
        // saving operation.
        m_saveContext = SaveContext{};
        return;
    }
    // Repairs are made before the context is taken over, so m_saveContext never holds the short
    // lists. They are not written back here; the next save stores them.
    for (const std::string& repair : loaded->PadAndRepairAfterLoad()) {
        engine::Log::warning("Repaired the progress read from " +
                             FileSystem::SavedDataPath(m_saveFileName).string() + ": " + repair);
    }
    m_saveContext = std::move(*loaded);
}

// Each save writes the whole context, not just the field that changed. A change whose save failed
// is therefore still carried by the next save that works.
bool GameManager::SaveTravelData() {
    return FileSystem::SaveJsonToSavedDataPath(m_saveContext, m_saveFileName);
}

void GameManager::ResetTravelSaveData() {
    m_saveContext.ResetTravelData();
    SaveTravelData();
}

// --- record access ---------------------------------------------------------------------------------

TravelSaveData* GameManager::Travel(int travel) {
    return At(m_saveContext.m_travelSaveDataArray, travel);
}

const TravelSaveData* GameManager::Travel(int travel) const {
    return At(m_saveContext.m_travelSaveDataArray, travel);
}

// Checks in turn that the travel exists, that the step is below TravelStepCount and that this
// travel's own list reaches that far. The step methods go through here, so their single null test
// covers the three cases.
TravelStepSaveData* GameManager::Step(int travel, int step) {
    TravelSaveData* t = Travel(travel);
    return t && IsTravelStepIndex(step) ? At(t->m_travelStepSaveDataArray, step) : nullptr;
}

const TravelStepSaveData* GameManager::Step(int travel, int step) const {
    const TravelSaveData* t = Travel(travel);
    return t && IsTravelStepIndex(step) ? At(t->m_travelStepSaveDataArray, step) : nullptr;
}

TimerStepSaveData* GameManager::TimerStep(int timer, int index) {
    TimerSaveData* t = At(m_saveContext.m_timerSaveDataArray, timer);
    // The index has to be below TimerSoundscapeCount as well as inside the stored list, whose
    // length comes from the file.
    return t && index >= 0 && index < TimerSoundscapeCount ? At(t->m_timerStepSaveDataArray, index) : nullptr;
}

const TimerStepSaveData* GameManager::TimerStep(int timer, int index) const {
    const TimerSaveData* t = At(m_saveContext.m_timerSaveDataArray, timer);
    return t && index >= 0 && index < TimerSoundscapeCount ? At(t->m_timerStepSaveDataArray, index) : nullptr;
}

// --- step progress -----------------------------------------------------------------------------------

TravelStepState GameManager::GetTravelStepState(int travel, int step) const {
    const auto* s = Step(travel, step);
    // An index outside the lists reads as locked, so it is never taken for an open step.
    return s ? s->m_stepState : TravelStepState::E_LOCKED;
}

void GameManager::SetTravelStepState(int travel, int step, TravelStepState state) {
    // The meditation scenes open "the next step" after the last one too; that call must do nothing.
    if (auto* s = Step(travel, step)) {
        StoreAndSave(s->m_stepState, state);
    }
}

int GameManager::GetTravelStepPlayCount(int travel, int step) const {
    const auto* s = Step(travel, step);
    return s ? s->m_playCount : 0;
}

void GameManager::SetTravelStepPlayCount(int travel, int step, int count) {
    if (auto* s = Step(travel, step)) {
        StoreAndSave(s->m_playCount, count);
    }
}

void GameManager::IncrementTravelStepPlayCount(int travel, int step) {
    if (auto* s = Step(travel, step)) {
        // Counts in place and saves even when the counter is already at its top.
        Increment(s->m_playCount);
        SaveTravelData();
    }
}

bool GameManager::IsPlayedMeditation(int travel, int step) const {
    return GetTravelStepPlayCount(travel, step) > 0;
}

// Not the opposite of IsPlayedMeditation: the step must also be available. A locked step with
// count 0 gets false from both, and so does a step outside the lists or one with a negative count.
bool GameManager::IsNotPlayedMeditation(int travel, int step) const {
    const auto* s = Step(travel, step);
    return s && s->m_stepState == TravelStepState::E_AVAILABLE && s->m_playCount == 0;
}

int GameManager::GetTravelStepNotPlayedCount(int travel) const {
    // Without this test a travel outside the list would report TravelStepCount, because each of
    // its counts reads as 0.
    if (!Travel(travel)) {
        return 0;
    }
    int count = 0;
    for (int step = 0; step < TravelStepCount; ++step) {
        // The state is not looked at, so locked steps are counted too.
        if (GetTravelStepPlayCount(travel, step) == 0) {
            ++count;
        }
    }
    return count;
}

int GameManager::GetTravelNotPlayedCount() const {
    int count = 0;
    for (int travel = 0; travel < TravelCount; ++travel) {
        bool anyPlayed = false;
        // One played step is enough to rule the travel out, so the loop stops at the first one
        // found.
        for (int step = 0; step < TravelStepCount && !anyPlayed; ++step) {
            anyPlayed = IsPlayedMeditation(travel, step);
        }
        if (!anyPlayed) {
            ++count;
        }
    }
    return count;
}

int GameManager::GetTravelStepPlayCountForAllTravels(int step) const {
    if (!IsTravelStepIndex(step)) {
        return 0;
    }
    // Summed in a wider type because each counter may be as high as INT32_MAX, and two of those
    // already overflow an int. The result is then cut to the int range.
    long long sum = 0;
    for (int travel = 0; travel < TravelCount; ++travel) {
        sum += GetTravelStepPlayCount(travel, step);
    }
    return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

float GameManager::GetTravelStepLastPlayDuration(int travel, int step) const {
    const auto* s = Step(travel, step);
    return s ? s->m_lastPlayDuration : 0.0f;
}

void GameManager::SetTravelStepLastPlayDuration(int travel, int step, float seconds) {
    if (auto* s = Step(travel, step)) {
        StoreAndSave(s->m_lastPlayDuration, seconds);
    }
}

void GameManager::IncrementSoundscapePlayCount(int travel, int step) {
    if (auto* s = Step(travel, step)) {
        Increment(s->m_playSoundscapeMeditationCount);
        SaveTravelData();
    }
}

int GameManager::GetSoundscapePlayCount(int travel, int step) const {
    const auto* s = Step(travel, step);
    return s ? s->m_playSoundscapeMeditationCount : 0;
}

void GameManager::SetTravelSoundScapeStepLastPlayDuration(int travel, int step, float seconds) {
    if (auto* s = Step(travel, step)) {
        StoreAndSave(s->m_SoundScapelastPlayDuration, seconds);
    }
}

float GameManager::GetTravelSoundScapeStepLastPlayDuration(int travel, int step) const {
    const auto* s = Step(travel, step);
    return s ? s->m_SoundScapelastPlayDuration : 0.0f;
}

// Searches from the end, so the highest open step wins: with steps 0, 1 and 4 open it returns 4.
// The value 0 can mean the first step, no open step at all or an unknown travel;
// GetTravelStepState tells whether step 0 is really open.
int GameManager::GetLastAvailable(int travel) const {
    const TravelSaveData* t = Travel(travel);
    if (!t) {
        return 0;
    }
    const auto& steps = t->m_travelStepSaveDataArray;
    for (int i = static_cast<int>(steps.size()) - 1; i >= 0; --i) {
        if (IsOpenStepState(steps[static_cast<std::size_t>(i)].m_stepState) &&
            !IsLastAvailable(travel, i + 1)) {
            return i;
        }
    }
    return 0;
}

// True for the final step of the travel's list when that step is open. In a list of ten, index 9
// can give true, while 8 gives false even if it is open. The length is that of the stored list,
// which may exceed TravelStepCount.
bool GameManager::IsLastAvailable(int travel, int stepIndex) const {
    const TravelSaveData* t = Travel(travel);
    if (!t) {
        return false;
    }
    const auto& steps = t->m_travelStepSaveDataArray;
    const auto* s = At(steps, stepIndex);
    return s && stepIndex == static_cast<int>(steps.size()) - 1 && IsOpenStepState(s->m_stepState);
}

// Returns the highest step not yet shown. When each step was shown the answer is 0, the same as
// when step 0 alone is left; travelStepWasShown(travel, 0) separates the two.
int GameManager::GetLastNotShown(int travel) const {
    const TravelSaveData* t = Travel(travel);
    if (!t) {
        return 0;
    }
    const auto& steps = t->m_travelStepSaveDataArray;
    for (int i = static_cast<int>(steps.size()) - 1; i >= 0; --i) {
        if (!steps[static_cast<std::size_t>(i)].m_wasShown) {
            return i;
        }
    }
    return 0;
}

bool GameManager::travelStepWasShown(int travel, int step) const {
    const auto* s = Step(travel, step);
    return s && s->m_wasShown;
}

void GameManager::SetWasShown(int travel, int step) {
    if (auto* s = Step(travel, step)) {
        StoreAndSave(s->m_wasShown, true);
    }
}

bool GameManager::soundscapeWasShown(int travel, int step) const {
    const auto* s = Step(travel, step);
    return s && s->m_soundscapeWasShown;
}

void GameManager::SetSoundscapeWasShown(int travel, int step) {
    if (auto* s = Step(travel, step)) {
        StoreAndSave(s->m_soundscapeWasShown, true);
    }
}

// --- travel-level progress -----------------------------------------------------------------------------

void GameManager::setLasMeditationPlayed(int travel, int step) {
    // Marker and flag change together, and the flag tells which of the two markers is the newer
    // one. The soundscape marker keeps its value. The step is stored without a range check, so a
    // reader has to check it before using it as an index.
    if (auto* t = Travel(travel)) {
        t->m_lastMeditationPlayed = step;
        t->m_lastMedWasSoundscape = false;
    }
}

void GameManager::setLasSoundscapePlayed(int travel, int soundscapeId) {
    if (auto* t = Travel(travel)) {
        // Mirror of setLasMeditationPlayed: the meditation marker is kept and the flag now points
        // to the soundscape.
        t->m_lastSoundScapePlayed = soundscapeId;
        t->m_lastMedWasSoundscape = true;
    }
}

int GameManager::getLastMeditationPlayed(int travel) const {
    const auto* t = Travel(travel);
    // An unknown travel gives -1, because 0 is a valid step.
    return t ? t->m_lastMeditationPlayed : -1;
}

int GameManager::getLastSoundscapePlayed(int travel) const {
    const auto* t = Travel(travel);
    return t ? t->m_lastSoundScapePlayed : -1;
}

bool GameManager::IsLastMedPlayedSoundscape(int travel) const {
    const auto* t = Travel(travel);
    return t && t->m_lastMedWasSoundscape;
}

void GameManager::IncTravelPlayedMeditationLength(int travel, MediatationLength length) {
    auto* t = Travel(travel);
    const int index = LengthIndex(length);
    // Both indexes have to hold. The -1 for an unknown length would turn into a huge number when
    // cast to size_t.
    if (t && index >= 0) {
        Increment(t->m_playedMeditationLengthArray[static_cast<std::size_t>(index)]);
        SaveTravelData();
    }
}

int GameManager::GetTravelMeditationLengthPlayedCount(int travel, MediatationLength length) const {
    const auto* t = Travel(travel);
    const int index = LengthIndex(length);
    return t && index >= 0 ? t->m_playedMeditationLengthArray[static_cast<std::size_t>(index)] : 0;
}

int GameManager::GetTravelMeditationLengthPlayedCountForAllTravel(MediatationLength length) const {
    long long sum = 0;
    for (int travel = 0; travel < TravelCount; ++travel) {
        sum += GetTravelMeditationLengthPlayedCount(travel, length);
    }
    return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

// --- drawings ------------------------------------------------------------------------------------------

int GameManager::getCurrentTravelStepActivityImageId(int travel) const {
    // Works on the currently selected step, so the selection must be set before the drawing
    // methods are called. Without a valid one the slot is 0.
    const auto* s = Step(travel, m_currentSelectedStep);
    if (!s) {
        return 0;
    }
    // A count read from a file may be negative; the slot is still 0 to 11.
    const int slot = s->m_activityImageIndex % imageCountPerTraveMax;
    // The stored index counts drawings added, not slots: 14 gives slot 2. The remainder of a
    // negative number is negative in C++, so -1 stays -1 and is lifted to 11.
    return slot < 0 ? slot + imageCountPerTraveMax : slot;
}

void GameManager::addCurrentTravelStepActivityImage(int travel, const std::string& relativePath) {
    auto* s = Step(travel, m_currentSelectedStep);
    if (!s) {
        return;
    }
    auto& paths = s->m_activityScreenshotArray;
    const auto slot = static_cast<std::size_t>(getCurrentTravelStepActivityImageId(travel));
    // Past twelve drawings the ring reuses slots; a list shorter than its count (an edited file)
    // grows instead of being written past its end.
    if (s->m_activityImageIndex < imageCountPerTraveMax || slot >= paths.size()) {
        paths.push_back(relativePath);
    } else {
        paths[slot] = relativePath;
    }
    // Raised after the write, because the slot was worked out from the old count. Nothing is saved
    // here.
    Increment(s->m_activityImageIndex);
}

bool GameManager::getTravelStepActivityImagePath(int travel, int step, int imageIndex,
                                                 std::string& path) const {
    const auto* s = Step(travel, step);
    // imageIndex is a position in the list, not the running count. When there is no such entry,
    // path keeps what the caller had in it.
    const std::string* entry = s ? At(s->m_activityScreenshotArray, imageIndex) : nullptr;
    if (!entry) {
        return false;
    }
    path = *entry;
    return true;
}

// --- timer soundscapes ---------------------------------------------------------------------------------

int GameManager::GetTimerStepPlayCount(int timer, int index) const {
    const auto* s = TimerStep(timer, index);
    return s ? s->m_playCount : 0;
}

void GameManager::IncTimerStepPlayCount(int timer, int index) {
    if (auto* s = TimerStep(timer, index)) {
        // Unlike the step counters, this one is not followed by a save.
        Increment(s->m_playCount);
    }
}

// --- volumes -------------------------------------------------------------------------------------------

void GameManager::SetMusicVolume(float volume) {
    RefreshSoundVolumesAfter(m_saveContext.m_musicVolume, volume);
}

void GameManager::SetAmbiancesVolume(float volume) {
    RefreshSoundVolumesAfter(m_saveContext.m_ambiancesVolume, volume);
}

void GameManager::SetVoicesVolume(float volume) {
    RefreshSoundVolumesAfter(m_saveContext.m_voicesVolume, volume);
}

// The reference names a field of m_saveContext, so storing the value here is what a later save
// writes. It is stored as given; VolumeCurve limits it on the way to the sound service.
void GameManager::RefreshSoundVolumesAfter(float& stored, float volume) {
    // Compared before the overwrite, since afterwards the two would be equal. An unchanged volume
    // is still sent to the sound service but causes no file write.
    const bool changed = stored != volume;
    stored = volume;
    RefreshSoundVolumes();
    if (changed) {
        SaveTravelData();
    }
}

void GameManager::RefreshSoundVolumes() {
    services::Sound::setParameter(MusicVolumeParameter, VolumeCurve(m_saveContext.m_musicVolume));
    services::Sound::setParameter(AmbianceVolumeParameter, VolumeCurve(m_saveContext.m_ambiancesVolume));
    services::Sound::setParameter(VoiceVolumeParameter, VolumeCurve(m_saveContext.m_voicesVolume));
}

// --- meditation durations ------------------------------------------------------------------------------

void GameManager::SetMeditationLength(MediatationLength length, float minutes) {
    // These durations live outside m_saveContext, so SaveTravelData does not write them.
    const int index = LengthIndex(length);
    if (index >= 0) {
        m_currentMeditationLengthArray[static_cast<std::size_t>(index)] = minutes;
    }
}

float GameManager::GetMeditationLength(MediatationLength length) const {
    const int index = LengthIndex(length);
    return index >= 0 ? m_currentMeditationLengthArray[static_cast<std::size_t>(index)] : 0.0f;
}

// --- screen sleep --------------------------------------------------------------------------------------

void GameManager::setNeverSleep() {
    // Stays in force until setDefaultSleepTimeout is called; nothing in this class calls it on its
    // own.
    engine::Platform::setSleepTimeout(engine::SleepTimeout::NeverSleep);
}

void GameManager::setDefaultSleepTimeout() {
    engine::Platform::setSleepTimeout(engine::SleepTimeout::SystemSetting);
}

} // namespace core
