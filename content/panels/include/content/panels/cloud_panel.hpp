#pragma once
// The storage panel: a scrolling list with one line per package of the catalogue, built once when
// the panel first starts.

#include "engine/engine.hpp"

namespace content::panels {

class CloudPanel : public engine::Component {
public:
    engine::TemplateRef m_assetLine;                   // the line template (a CloudAssetLine)
    engine::Handle<engine::SceneObject> m_contentRoot; // the scrolling list's content
    float m_lineSpacing = 12;                          // canvas units between two lines

    void HideCloudPanel();

    static void reflect(engine::TypeBuilder<CloudPanel>& t) {
        t.field("m_assetLine", &CloudPanel::m_assetLine)
            .field("m_contentRoot", &CloudPanel::m_contentRoot)
            .field("m_lineSpacing", &CloudPanel::m_lineSpacing)
            .operation("HideCloudPanel", &CloudPanel::HideCloudPanel);
    }

protected:
    void start() override;

private:
    bool built_ = false;
};

} // namespace content::panels
