#pragma once
// The button that opens the storage panel. It squeezes like every button and clicks in the middle
// of its squeeze; the panel opens through ShowCloudPanel, which the scene binds to the click.

#include "shell/button_base.hpp"

namespace content::panels {

class CloudButton : public shell::ButtonBase {
public:
    engine::Handle<engine::SceneObject> m_cloudPanel;

    void ShowCloudPanel();
    void OnMiddleEvent() override;
    void OnEndEvent() override {}

    static void reflect(engine::TypeBuilder<CloudButton>& t) {
        reflectButtonBase(t);
        t.field("m_cloudPanel", &CloudButton::m_cloudPanel)
            .operation("ShowCloudPanel", &CloudButton::ShowCloudPanel);
    }
};

} // namespace content::panels
