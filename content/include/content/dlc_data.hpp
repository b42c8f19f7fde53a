#pragma once
// One package of the catalogue: its names, and the state and progress of both halves.

#include "content/dlc_state.hpp"
#include "content/type_of_scene.hpp"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class AssetBundle;
}

namespace content {

class DlcData {
public:
    std::string m_dlcDataId; // lower-case GUID; key of the catalogue and name of both folders
    std::string m_localizeName;
    std::string m_bundleAmorceFileName; // "" when the package has no bundle
    std::string m_bundleFullFileName;
    std::string m_audioDataAmorceFilename;
    std::string m_audioDataFullFilename;
    std::string m_soundAmorceBankname;
    std::string m_soundFullBankname;
    std::string m_dlcDescriptionFirstLine;
    std::string m_dlcDescriptionSecondLine;
    DlcState m_dlcAmorceState = DlcState::E_NONE;
    DlcState m_dlcFullState = DlcState::E_NONE;
    float m_amorceDowloadProgress = 0;         // percent, 0 to 100
    float m_fullDowloadProgress = 0;           // percent, 0 to 100
    float m_previousFullDowloadProgress = 0;   // at the previous poll
    float m_previousAmorceDowloadProgress = 0; // at the previous poll
    float m_amorceDowloadStallTimer = 0;       // seconds without progress
    float m_fullDowloadStallTimer = 0;         // seconds without progress
    std::shared_ptr<engine::AssetBundle> m_amorceAssetBundle;
    std::shared_ptr<engine::AssetBundle> m_fullAssetBundle;
    // Scene name per TypeOfScene; kinds without a scene hold no name.
    std::array<std::optional<std::string>, TypeOfSceneCount> m_typeOfSceneArray{};

    // Both progresses, both previous progresses and both stall timers back to 0.
    void ResetInfo();
};

} // namespace content
