// How wide the channel list's widest entry is, kept up to date as entries come, go and move:
// each name is measured once when it enters, never the whole list again.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

namespace win32 {

class TListExtent {
 public:
  TListExtent();
  ~TListExtent();
  TListExtent(const TListExtent&) = delete;
  TListExtent& operator=(const TListExtent&) = delete;

  // Names are measured in font from here on; the widths already kept stay as they were taken.
  void SetFont(HFONT font);
  // The width of name's text in pixels.
  int Measure(std::u16string_view name) const;

  // The entries as the list's rows hold them: all anew (the name of each of rows, as nameOf
  // gives it), one more at the end, one fewer, one moved from one row to another.
  template <typename Rows, typename NameOf>
  void Reset(const Rows& rows, NameOf nameOf) {
    FRows.clear();
    FWidths.clear();
    FRows.reserve(rows.size());
    for (const auto& row : rows) Append(std::invoke(nameOf, row));
  }
  void Append(std::u16string_view name);
  void Remove(std::size_t row);
  void Move(std::size_t from, std::size_t to);
  // The widest text of the entries, 0 for none.
  int Widest() const { return FWidths.empty() ? 0 : FWidths.rbegin()->first; }

 private:
  // A memory context of the screen's kind, with the font chosen, kept for all measurements.
  HDC FDC = nullptr;
  HGDIOBJ FOriginalFont = nullptr;
  // The width of each row's name, and how many rows there are of each width.
  std::vector<int> FRows;
  std::map<int, std::size_t> FWidths;
};

}  // namespace win32
