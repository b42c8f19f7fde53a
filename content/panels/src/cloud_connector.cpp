/*
 * Checks the network on each update until it is reachable, then has DLCManager connect once; the
 * flag turns later calls into no-ops.
 */
#include "content/panels/cloud_connector.hpp"

#include "content/dlc_manager.hpp"

namespace content::panels {

void CloudConnector::connect() {
    if (m_isconnected) {
        return;
    }
    DLCManager::Instance().connectCloud();
    m_isconnected = true;
}

void CloudConnector::update() {
    if (!m_isconnected &&
        engine::Platform::internetReachability() != engine::NetworkReachability::NotReachable) {
        connect();
    }
}

} // namespace content::panels
