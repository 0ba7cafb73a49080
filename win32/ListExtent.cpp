#include "win32/ListExtent.h"

namespace win32 {

TListExtent::TListExtent() : FDC(CreateCompatibleDC(nullptr)) {}

TListExtent::~TListExtent() {
  if (!FDC) return;
  if (FOriginalFont) SelectObject(FDC, FOriginalFont);
  DeleteDC(FDC);
}

void TListExtent::SetFont(HFONT font) {
  if (!FDC) return;
  const HGDIOBJ old = SelectObject(FDC, font);
  if (!FOriginalFont) FOriginalFont = old;
}

int TListExtent::Measure(std::u16string_view name) const {
  SIZE size{};
  if (FDC)
    GetTextExtentPoint32W(FDC, reinterpret_cast<const wchar_t*>(name.data()),
                          static_cast<int>(name.size()), &size);
  return static_cast<int>(size.cx);
}

void TListExtent::Remove(std::u16string_view name) {
  const auto width = FWidths.find(Measure(name));
  if (width == FWidths.end()) return;
  if (--width->second == 0) FWidths.erase(width);
}

}  // namespace win32
