#pragma once
// One line of the storage panel: a package's name, its size on the device (or its download
// percentage), a button that downloads it (cloud, check once on the device, a turning rosette while
// it downloads) and a button that deletes it. The look follows the package's files and states every
// frame.

#include "engine/engine.hpp"
#include "engine/ui/text.hpp"

#include <string>

namespace content::panels {

class CloudAssetLine : public engine::Component {
public:
    static constexpr std::size_t NameLimit = 32; // longer names are cut
    static constexpr std::size_t NameKept = 29;  // to this many characters and "..."
    static constexpr float SpinDegreesPerSecond = -50;
    static constexpr float OfflineNoticeSeconds = 2.5f;

    std::string m_dlcId;
    engine::AssetRef m_cloud;      // not on the device
    engine::AssetRef m_cloudCheck; // on the device
    engine::AssetRef m_rosace;     // downloading
    engine::AssetRef m_trash;
    engine::Handle<engine::Text> m_dlcName;
    engine::Handle<engine::SceneObject> m_cloudButton;
    engine::Handle<engine::Text> m_dlcSize;
    engine::Handle<engine::SceneObject> m_trashButton;
    float m_accum = 0;

    void init(const std::string& dlcId);
    void UpdateSizeTest();
    void CloudButtonClicked();
    void TrashButtonClicked();

    void update() override;

    // The name as the line shows it: cut to 29 characters and "..." beyond 32 (characters, not bytes).
    static std::string shownName(const std::string& name);

    static void reflect(engine::TypeBuilder<CloudAssetLine>& t) {
        t.field("m_dlcId", &CloudAssetLine::m_dlcId)
            .field("m_cloud", &CloudAssetLine::m_cloud)
            .field("m_cloudCheck", &CloudAssetLine::m_cloudCheck)
            .field("m_rosace", &CloudAssetLine::m_rosace)
            .field("m_trash", &CloudAssetLine::m_trash)
            .field("m_dlcName", &CloudAssetLine::m_dlcName)
            .field("m_cloudButton", &CloudAssetLine::m_cloudButton)
            .field("m_dlcSize", &CloudAssetLine::m_dlcSize)
            .field("m_trashButton", &CloudAssetLine::m_trashButton)
            .operation("init", &CloudAssetLine::init)
            .operation("UpdateSizeTest", &CloudAssetLine::UpdateSizeTest)
            .operation("CloudButtonClicked", &CloudAssetLine::CloudButtonClicked)
            .operation("TrashButtonClicked", &CloudAssetLine::TrashButtonClicked);
    }

private:
    void setCloudLook(const engine::AssetRef& picture, float degrees);
    bool anyFileOnDevice() const;
    bool wasLoading_ = false;
    bool wasPresent_ = false;
    bool hasFiles_ = false;   // some file of the package is on the device (the trash has work)
    float offlineNotice_ = 0; // seconds left of "Offline" in the size text
};

} // namespace content::panels
