// A document as the lines of its sections, "[name]" before each section's lines.
#pragma once

#include <string>
#include <vector>

#include "ini/BigIni.h"

namespace qstest {

enum class TDumpSections {
  All,      // every section, with or without lines
  Written,  // the sections a write-back writes: those with at least one line
};

inline std::vector<std::string> Dump(const ini::TBigIniFile& file,
                                     TDumpSections which = TDumpSections::All) {
  std::vector<std::string> out;
  for (int s = 0; s < file.Sections.Count(); ++s) {
    const ini::TLineList& lines = file.Sections.LinesAt(s);
    if (which == TDumpSections::Written && lines.Count() == 0) continue;
    out.push_back("[" + std::string(file.Sections.Strings(s)) + "]");
    for (int i = 0; i < lines.Count(); ++i) out.emplace_back(lines.Strings(i));
  }
  return out;
}

}  // namespace qstest
