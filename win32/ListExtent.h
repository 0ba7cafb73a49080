// How wide the channel list's widest entry is, kept up to date as entries come and go: each
// name is measured once when it enters and once when it leaves, never the whole list again.
#pragma once

#include <windows.h>

#include <cstddef>
#include <map>
#include <string_view>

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

  void Add(std::u16string_view name) { ++FWidths[Measure(name)]; }
  void Remove(std::u16string_view name);
  void Clear() { FWidths.clear(); }
  // The widest text of the names added and not removed, 0 for none.
  int Widest() const { return FWidths.empty() ? 0 : FWidths.rbegin()->first; }

 private:
  // A memory context of the screen's kind, with the font chosen, kept for all measurements.
  HDC FDC = nullptr;
  HGDIOBJ FOriginalFont = nullptr;
  // How many names there are of each width.
  std::map<int, std::size_t> FWidths;
};

}  // namespace win32
