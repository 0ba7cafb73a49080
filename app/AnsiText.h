// Text crossing between the window's controls and code page 932 bytes.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace app {

// Bytes as the controls show them. Nothing is lost: a byte that does not decode becomes a
// stand-in character that ToAnsi turns back into the same byte.
QString FromAnsi(std::string_view bytes);

// The control's text as code page 932 bytes. Text the code page cannot hold is refused with an
// error that names the field and the character, rather than saved as something else.
std::string ToAnsi(const QString& text, const QString& fieldName);

// Two names equal apart from letter case, by the same rule as section and key names.
bool SameText(const QString& a, const QString& b);

}  // namespace app
