/*
 * Sets a fixed scale once, at start, on devices whose model name contains "ipad" in any letter
 * case.
 */
#include "mechanisms/ipad_scaler.hpp"

#include <algorithm>
#include <cctype>
#include <string>

namespace mechanisms {

bool IsIpadModel(std::string_view deviceModel) {
    std::string lower(deviceModel);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("ipad") != std::string::npos;
}

void iPadScaler::start() {
    if (IsIpadModel(engine::Platform::deviceModel())) {
        object().transform().localScale = {m_scaleValue, m_scaleValue, 0};
    }
}

} // namespace mechanisms
