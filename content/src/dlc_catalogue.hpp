#pragma once
// The fixed table of packages, in catalogue order.

#include "content/dlc_data.hpp"

#include <vector>

namespace content {

std::vector<DlcData> BuildDlcCatalogue();

} // namespace content
