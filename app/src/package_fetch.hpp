#pragma once
// Downloads both halves of one package through the real delivery path and reports in the log, so a
// person (or a script) can check a bucket end to end from the launcher. An unknown id or a failed
// half is an error line and a failed fetch.

#include "engine/engine.hpp"

#include <string>

namespace app {

class PackageFetch : public engine::Component {
public:
    std::string m_dlcId;
    bool m_quitWhenDone = true;

    void start() override;
    bool finished() const { return finished_; }
    bool succeeded() const { return succeeded_; }

private:
    void end(bool succeeded);

    engine::Routine fetch();

    bool finished_ = false;
    bool succeeded_ = false;
};

} // namespace app
