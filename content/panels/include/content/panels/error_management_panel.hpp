#pragma once
// The network error panel. Retry (ClosePanel) closes it only once the network is back, and says
// so when it is not; cancel (CancelPanel) closes it at once, where the scene offers it.

#include "engine/engine.hpp"
#include "engine/ui/text.hpp"

#include <string>

namespace content::panels {

class ErrorManagementPanel : public engine::Component {
public:
    engine::Handle<engine::Text> m_message;             // the explanation; a retry without network says so
    engine::Handle<engine::SceneObject> m_cancelButton; // shown only where the scene offers a cancel
    bool m_offerCancel = false;

    void ClosePanel();
    void CancelPanel();

    static void reflect(engine::TypeBuilder<ErrorManagementPanel>& t) {
        t.field("m_message", &ErrorManagementPanel::m_message)
            .field("m_cancelButton", &ErrorManagementPanel::m_cancelButton)
            .field("m_offerCancel", &ErrorManagementPanel::m_offerCancel)
            .operation("ClosePanel", &ErrorManagementPanel::ClosePanel)
            .operation("CancelPanel", &ErrorManagementPanel::CancelPanel);
    }

    static constexpr const char* StillOfflineText =
        "Still no connection. Check that the device is online, then try again.";

protected:
    void awake() override;
    void onEnable() override;

private:
    std::string firstMessage_; // the message as the scene wrote it, shown again on each opening
};

} // namespace content::panels
