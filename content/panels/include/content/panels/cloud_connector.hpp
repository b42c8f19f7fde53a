#pragma once
// Makes the storage client usable once the network is reachable: the first frame it is, the client
// is connected (once per component; the client itself connects once per run).

#include "engine/engine.hpp"

namespace content::panels {

class CloudConnector : public engine::Component {
public:
    bool m_isconnected = false;

    void connect();
    void update() override;

    static void reflect(engine::TypeBuilder<CloudConnector>& t) {
        t.field("m_isconnected", &CloudConnector::m_isconnected)
            .operation("connect", &CloudConnector::connect);
    }
};

} // namespace content::panels
