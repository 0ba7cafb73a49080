// Inside the finder: what its platform halves share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fs/FindUnit.h"

namespace fs_detail {

// A name as the matcher and the order see it: one unit per character, letter case folded.
using Units = std::vector<char32_t>;

Units FoldedUnits(std::string_view s);
bool MatchUnits(const Units& name, const Units& mask);

// Every entry of folder (a folder part with its final separator, or empty for the current
// folder) whose name matches mask and that the attribute filter lets through, in any order.
// A folder that cannot be listed gives no entries.
std::vector<TSearchRec> ReadFolder(const std::string& folder, std::string_view mask, int attr);

}  // namespace fs_detail
