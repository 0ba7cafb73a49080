// Text crossing between Qt's strings and code page 932 bytes, for every Qt layer of the program.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace ansi {

// Bytes as the controls show them. Nothing is lost: a byte that does not decode becomes a
// stand-in character that encoding turns back into the same byte.
QString FromAnsi(std::string_view bytes);

// The name key of text shown in a control: equal to rtl::NameKey of the bytes the text came from,
// computed without a trip through the code page.
std::string NameKey(const QString& text);

}  // namespace ansi
