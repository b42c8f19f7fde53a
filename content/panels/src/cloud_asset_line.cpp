/*
 * Drives one package's line by polling DLCManager each frame and turning what it finds into a
 * picture, a size text and a trash state. The init method binds the line to a package; until the
 * catalogue knows that identifier, update changes nothing but its clock. Clicks only start or
 * delete downloads through the manager, and update then picks up the result. File checks for the
 * trash are cached by UpdateSizeTest, so whatever changes the files must lead to a call of it.
 */
#include "content/panels/cloud_asset_line.hpp"

#include "content/dlc_manager.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"

#include <filesystem>

namespace content::panels {

namespace {

bool startsCharacter(char c) {
    // UTF-8 continuation bytes have the form 10xxxxxx: "é" is C3 A9, where C3 counts as a
    // character and A9 does not.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

std::size_t characterCount(const std::string& text) {
    std::size_t n = 0;
    for (char c : text) {
        n += startsCharacter(c) ? 1 : 0;
    }
    return n;
}

// The bytes of the first `count` characters.
std::string firstCharacters(const std::string& text, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The counter moves only on first bytes, so with count 29 the cut falls just before the
        // 30th character and never inside one.
        if (startsCharacter(text[i]) && seen++ == count) {
            return text.substr(0, i);
        }
    }
    return text;
}

} // namespace

std::string CloudAssetLine::shownName(const std::string& name) {
    // A name of 32 characters stays whole; one of 33 becomes 29 plus three dots, 32 again.
    if (characterCount(name) <= NameLimit) {
        return name;
    }
    return firstCharacters(name, NameKept) + "...";
}

void CloudAssetLine::init(const std::string& dlcId) {
    m_dlcId = dlcId;
    if (const DlcData* d = DLCManager::Instance().getDlcData(dlcId)) {
        if (auto* name = m_dlcName.get()) {
            name->setText(shownName(d->m_localizeName));
        }
    }
    if (auto* trash = m_trashButton.get(); trash && !m_trash.empty()) {
        if (auto* image = trash->getComponent<engine::Image>()) {
            image->sprite = m_trash;
        }
    }
    UpdateSizeTest();
}

void CloudAssetLine::UpdateSizeTest() {
    if (auto* size = m_dlcSize.get()) {
        size->setText(std::to_string(DLCManager::Instance().getDlcSizeInByte(m_dlcId)) + " MB");
    }
    hasFiles_ = anyFileOnDevice();
}

bool CloudAssetLine::anyFileOnDevice() const {
    const DlcData* d = DLCManager::Instance().getDlcData(m_dlcId);
    if (!d) {
        return false;
    }
    const auto folder = engine::Platform::persistentDataPath() / m_dlcId;
    std::error_code ec;
    for (const std::string* bundle : {&d->m_bundleAmorceFileName, &d->m_bundleFullFileName}) {
        // An empty name must be skipped: joined to the folder it would name the folder itself. A
        // manifest left alone still counts as something to delete.
        if (!bundle->empty() && (std::filesystem::exists(folder / *bundle, ec) ||
                                 std::filesystem::exists(folder / (*bundle + ".manifest"), ec))) {
            return true;
        }
    }
    for (const std::string* audio : {&d->m_audioDataAmorceFilename, &d->m_audioDataFullFilename}) {
        if (!audio->empty() && std::filesystem::exists(folder / *audio, ec)) {
            return true;
        }
    }
    return false;
}

void CloudAssetLine::CloudButtonClicked() {
    if (engine::Platform::internetReachability() == engine::NetworkReachability::NotReachable) {
        // Nothing can start: say why instead of doing nothing.
        offlineNotice_ = OfflineNoticeSeconds;
        if (auto* size = m_dlcSize.get()) {
            size->setText("Offline");
        }
        return;
    }
    auto& dlc = DLCManager::Instance();
    dlc.DownloadAmorceDlcData(m_dlcId);
    dlc.DownloadFullDlcData(m_dlcId);
}

void CloudAssetLine::TrashButtonClicked() {
    DLCManager::Instance().DeleteDlcData(m_dlcId);
    UpdateSizeTest();
}

void CloudAssetLine::setCloudLook(const engine::AssetRef& picture, float degrees) {
    engine::SceneObject* button = m_cloudButton.get();
    if (!button) {
        return;
    }
    button->transform().localEulerAngles.z = degrees;
    if (auto* image = button->getComponent<engine::Image>(); image && !picture.empty()) {
        image->sprite = picture;
    }
}

void CloudAssetLine::update() {
    m_accum += engine::Time::deltaTime();
    auto& dlc = DLCManager::Instance();
    if (!dlc.getDlcData(m_dlcId)) {
        return;
    }
    if (offlineNotice_ > 0) {
        offlineNotice_ -= engine::Time::deltaTime();
        // A package that arrives during the notice skips its own size refresh below; this one
        // makes up for it.
        if (offlineNotice_ <= 0) {
            UpdateSizeTest();
        }
    }
    const bool full = dlc.CheckLocalFullDlcData(m_dlcId);
    const bool present = full && dlc.CheckLocalAmorceDlcData(m_dlcId);
    if (present) {
        setCloudLook(m_cloudCheck, 0);
        // The files change only when the package arrives: no need to add them up every frame.
        if (!wasPresent_ && offlineNotice_ <= 0) {
            UpdateSizeTest();
        }
    } else if (!full) {
        setCloudLook(m_cloud, 0);
    }
    wasPresent_ = present;
    const DlcData* d = dlc.getDlcData(m_dlcId);
    const bool loading =
        d->m_dlcAmorceState == DlcState::E_LOADING || d->m_dlcFullState == DlcState::E_LOADING;
    // Runs after the looks above so that the rosette replaces the cloud set in the same frame.
    if (loading) {
        setCloudLook(m_rosace, m_accum * SpinDegreesPerSecond);
        if (auto* size = m_dlcSize.get()) {
            // Both halves weigh the same whatever their sizes: 100 and 31 give 65.5, shown as 65%.
            const float average = (d->m_amorceDowloadProgress + d->m_fullDowloadProgress) * 0.5f;
            size->setText(std::to_string(static_cast<int>(average)) + "%");
        }
    } else if (wasLoading_) {
        // A download that stopped or failed leaves no stale percentage behind.
        UpdateSizeTest();
    }
    wasLoading_ = loading;
    // Nothing to delete: the trash shows it cannot be pressed.
    if (auto* trash = m_trashButton.get()) {
        if (auto* button = trash->getComponent<engine::Button>()) {
            // Loading counts too, since deleting also stops a download that has not yet completed
            // a file.
            button->interactable = hasFiles_ || loading;
        }
    }
}

} // namespace content::panels
