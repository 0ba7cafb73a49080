/*
 * Turns catalogue folders into server groups and finds the group of a server. Read takes each
 * matching file's name through NameText to find or add its group, then passes the file's bytes to
 * CatalogueLines, which picks one encoding for the whole file. GroupOf searches what the last Read
 * left in FGroups, so it returns -1 until a Read has filled it.
 */
#include "profile/Catalogue.h"

#include <algorithm>

#include "fs/FindUnit.h"
#include "rtl/Cp932.h"
#include "rtl/StringList.h"
#include "rtl/TextFile.h"
#include "rtl/Utf8.h"

namespace profile {

namespace {

constexpr int kReadBufferSize = 65536;

// A file name as UTF-8 bytes; a byte that is not part of a valid sequence shows as U+FFFD.
std::u16string NameText(std::string_view name) {
  std::u16string text;
  while (!name.empty()) {
    char32_t c = 0;
    std::size_t length = rtl::Utf8CharLength(name, &c);
    if (length == 0) {
      c = 0xFFFD;
      length = 1;
    }
    std::string one;
    rtl::AppendUtf8(c, one);
    text += *rtl::Utf8ToUtf16(one);
    // length is at least 1 by now, so even a malformed name shrinks each round and the loop ends.
    name.remove_prefix(length);
  }
  return text;
}

bool IsAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::vector<std::u16string> CatalogueLines(std::string_view bytes, bool userOwn) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  bool utf8 = false;
  if (userOwn) {
    std::string_view body = bytes;
    if (body.starts_with(kByteOrderMark)) body.remove_prefix(kByteOrderMark.size());
    // A mark alone is enough to choose UTF-8, but the body must still be valid; otherwise bytes
    // stays whole, mark included, and is decoded as code page 932.
    if ((body.size() != bytes.size() || !IsAscii(body)) && rtl::Utf8ToUtf16(body)) {
      utf8 = true;
      bytes = body;
    }
  }
  rtl::TStringList lines;
  lines.SetText(bytes);
  std::vector<std::u16string> result;
  result.reserve(static_cast<std::size_t>(lines.Count()));
  // The whole body has passed the UTF-8 check, and a split at an ASCII line break cuts no
  // sequence, so each line decodes too.
  for (int i = 0; i < lines.Count(); ++i)
    result.push_back(utf8 ? *rtl::Utf8ToUtf16(lines.Strings(i))
                          : rtl::DecodeCp932Lossless(lines.Strings(i)));
  return result;
}

void TServerCatalogue::Read(std::span<const TCatalogueFolder> folders) {
  FGroups.clear();
  FComplete = false;
  for (const TCatalogueFolder& folder : folders) {
    TFileFind find(folder.Path + "*.txt", faAnyFile);
    for (; find.Found(); find.Next()) {
      const std::string& name = find.SearchRec().Name;
      if (name.empty() || name == "." || name == "..") continue;

      // Only the last dot counts: "a.b.txt" gives "a.b".
      const std::u16string groupName = NameText(std::string_view(name).substr(0, name.rfind('.')));
      auto same = std::find_if(FGroups.begin(), FGroups.end(),
                               [&](const TServerGroup& group) { return group.Name == groupName; });
      TServerGroup& group =
          same != FGroups.end() ? *same : FGroups.emplace_back(TServerGroup{groupName, {}});
      // Emptied before the file is read, so a throw from ReadTextFile cannot leave an earlier
      // folder's servers under this name.
      group.Servers.clear();

      const rtl::TTextBuffer bytes = rtl::ReadTextFile(find.FullPath(), kReadBufferSize);
      group.Servers =
          CatalogueLines(std::string_view(bytes.Data.get(), bytes.Size), folder.UserOwn);
    }
  }
  FComplete = true;
}

int TServerCatalogue::GroupOf(std::u16string_view server) const {
  const std::string key = rtl::NameKey(server);
  for (std::size_t g = 0; g < FGroups.size(); ++g)
    for (const std::u16string& entry : FGroups[g].Servers)
      if (rtl::NameKey(entry) == key) return static_cast<int>(g);
  return -1;
}

}  // namespace profile
