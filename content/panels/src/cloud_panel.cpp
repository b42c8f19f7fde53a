#include "content/panels/cloud_panel.hpp"

#include "content/dlc_manager.hpp"
#include "content/panels/cloud_asset_line.hpp"

namespace content::panels {

void CloudPanel::HideCloudPanel() {
    object().setActive(false);
}

void CloudPanel::start() {
    if (built_) {
        return;
    }
    built_ = true;
    engine::SceneObject* root = m_contentRoot.get();
    auto* app = engine::Application::current();
    if (!root || !app || m_assetLine.empty()) {
        engine::Log::error("Storage panel: no line template or list to fill");
        return;
    }
    auto& dlc = DLCManager::Instance();
    dlc.init(); // once per run; the home scene has usually done it
    float y = 0;
    for (int i = 0; i < dlc.getDlcCount(); ++i) {
        engine::SceneObject* line = app->scenes().instantiate(m_assetLine, root);
        if (!line) {
            return; // the loader said why
        }
        if (auto* asset = line->getComponent<CloudAssetLine>()) {
            asset->init(dlc.getDlcData(i)->m_dlcDataId);
        }
        line->setActive(true);
        line->transform().localScale = engine::Vec3::one();
        // Stacked from the top of the list; the width is the template's.
        auto& rect = line->rect();
        rect.anchorMin.y = 1;
        rect.anchorMax.y = 1;
        rect.pivot.y = 1;
        rect.anchoredPosition = {0, -y};
        y += rect.sizeDelta.y + m_lineSpacing;
    }
    root->rect().sizeDelta.y = y;
}

} // namespace content::panels
