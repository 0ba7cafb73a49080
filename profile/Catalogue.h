// The server catalogue: one group per *.txt file of the folders it is read from, one server per
// line. Which folders is the window's business; how they are read is the same for every window.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace profile {

struct TServerGroup {
  std::u16string Name;  // the file's name without its last "." and what follows
  std::vector<std::u16string> Servers;
};

struct TCatalogueFolder {
  std::string Path;  // UTF-8, ending in the platform's separator
  // The user's own folder, written with the editors of today: a file there that is valid UTF-8
  // and not plain ASCII is read as UTF-8, a byte-order mark or not. Every other file is code
  // page 932 bytes, as the catalogue beside the program has always been.
  bool UserOwn = false;
};

class TServerCatalogue {
 public:
  // Reads every folder in turn; a later folder's group of a name that is there already takes
  // that group's place (a user changes a shipped group without writing where it was
  // installed). A file that cannot be read throws rtl::EInOutError; the groups read before it
  // and the failing one, without servers, are kept and Complete() is false.
  void Read(std::span<const TCatalogueFolder> folders);

  const std::vector<TServerGroup>& Groups() const { return FGroups; }
  bool Complete() const { return FComplete; }
  // The first group holding server, letter case ignored, or -1.
  int GroupOf(std::u16string_view server) const;

 private:
  std::vector<TServerGroup> FGroups;
  bool FComplete = false;
};

// The text of one catalogue file, decoded by the folder's rule: its lines, code page 932 bytes
// losslessly decoded, or UTF-8 where the folder allows it.
std::vector<std::u16string> CatalogueLines(std::string_view bytes, bool userOwn);

}  // namespace profile
