#pragma once
// The fixed table of packages, in catalogue order.

#include "content/DlcData.hpp"

#include <vector>

std::vector<DlcData> BuildDlcCatalogue();
