/*
 * Keeps each row's width in row order beside a count per distinct width; Append and Remove change
 * both, so the largest key is the widest row.
 */
#include "win32/ListExtent.h"

#include <algorithm>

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
  // Only the first font replaced is kept: the context's own, which the destructor selects back
  // before deleting the context.
  if (!FOriginalFont) FOriginalFont = old;
}

int TListExtent::Measure(std::u16string_view name) const {
  SIZE size{};
  if (FDC)
    GetTextExtentPoint32W(FDC, reinterpret_cast<const wchar_t*>(name.data()),
                          static_cast<int>(name.size()), &size);
  return static_cast<int>(size.cx);
}

void TListExtent::Append(std::u16string_view name) {
  const int width = Measure(name);
  FRows.push_back(width);
  ++FWidths[width];
}

void TListExtent::Remove(std::size_t row) {
  if (row >= FRows.size()) return;
  const auto width = FWidths.find(FRows[row]);
  // With widths 40, 70, 70, removing one 70 leaves a count of 1; removing the other erases the
  // key, leaving 40 widest.
  if (width != FWidths.end() && --width->second == 0) FWidths.erase(width);
  FRows.erase(FRows.begin() + static_cast<std::ptrdiff_t>(row));
}

void TListExtent::Move(std::size_t from, std::size_t to) {
  if (from >= FRows.size() || to >= FRows.size() || from == to) return;
  const auto first = FRows.begin();
  const auto f = static_cast<std::ptrdiff_t>(from);
  const auto t = static_cast<std::ptrdiff_t>(to);
  // Moving row 1 to 3 turns a b c d into a c d b.
  if (from < to)
    std::rotate(first + f, first + f + 1, first + t + 1);
  else
    std::rotate(first + t, first + f, first + f + 1);
}

}  // namespace win32
