#pragma once
// Removes personal texts from what is reported: anything shaped like an e-mail address, and the
// texts named private (compared without regard to ASCII case).

#include <string>
#include <vector>

namespace services::reporting {

inline constexpr const char* kRemovedText = "[private]";

std::string withoutPrivateTexts(std::string text, const std::vector<std::string>& privateTexts);

} // namespace services::reporting
