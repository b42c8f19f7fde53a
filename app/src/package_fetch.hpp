#pragma once
// Downloads both halves of one package through the real delivery path and reports in the log, so a
// person (or a script) can check a bucket end to end from the launcher.

#include "engine/engine.hpp"

#include <string>

namespace app {

class PackageFetch : public engine::Component {
public:
    std::string m_dlcId;
    bool m_quitWhenDone = true;

    void start() override;

private:
    engine::Routine fetch();
};

} // namespace app
