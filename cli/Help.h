// What --help prints: Japanese for a user who reads Japanese, English for anyone else.
#pragma once

#include <string>
#include <string_view>

namespace qchannel {

std::string HelpText(std::string_view program, bool japanese);

}  // namespace qchannel
