// File names that a Windows folder can hold. Channel files are made on any system for users of
// Windows, so a name Windows would refuse, or take for another, is refused on every platform.
#pragma once

#include <string>
#include <string_view>

namespace profile {

// Why Windows cannot hold name (UTF-8) as a file's name, in a sentence, or "" when it can: a
// device name (CON, NUL, COM1, … with or without an extension), a trailing dot or space, one of
// < > : " / \ | ? * or a control character, more than 255 UTF-16 units, or no UTF-8 at all.
std::string WindowsNameRefusal(std::string_view name);

// The form under which a Windows folder finds name: letter case folded, trailing dots and spaces
// dropped. Two names with one key are one file there.
std::u16string WindowsNameKey(std::u16string_view name);

}  // namespace profile
