#pragma once
// A user-interface element given another size on the tablets of one family (their model names
// contain "ipad" in any case); elsewhere it keeps its own.

#include "engine/engine.hpp"

#include <string_view>

namespace mechanisms {

class iPadScaler : public engine::Component {
public:
    float m_scaleValue = 1;

    static void reflect(engine::TypeBuilder<iPadScaler>& t) {
        t.field("m_scaleValue", &iPadScaler::m_scaleValue);
    }

protected:
    void start() override;
};

bool IsIpadModel(std::string_view deviceModel);

} // namespace mechanisms
