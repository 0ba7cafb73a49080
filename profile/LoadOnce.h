// A channel file read once for two uses: the profile it holds and its bytes as they stand, both
// of one version of the file even while another program saves it.
#pragma once

#include <optional>
#include <string>

#include "ini/BigIni.h"
#include "profile/ChannelProfile.h"
#include "profile/SaveFindings.h"
#include "rtl/TextFile.h"

namespace profile {

struct TReadFile {
  TChannelProfile Profile;
  rtl::TTextBuffer Bytes;
  // What a load of those bytes leaves out and a save into the file would change.
  TInspection Inspection;
};

// Reads path within the channel file bound, loads the profile from those bytes and inspects them.
// Throws as LoadProfile does.
TReadFile LoadProfileAndBytes(const std::string& path);

// A save that reads the file it saves into once, under the save lock (rtl::TSaveLock) from that
// read to the commit: the question before the save, the profile and the document the save
// merges into all come from those bytes. Two saves of one file so land one after the other, and
// the question is about the very version that the save replaces. A save that does not reach its
// commit writes nothing.
class TSaveSession {
 public:
  // Takes the save lock, then reads path (UTF-8) as a load does: a missing file or a folder reads
  // as nothing. Throws as LoadProfile does for a file that cannot be read, and rtl::EInOutError
  // (Lock) when another save holds the file past the lock wait. Without inspect, a save whose
  // question was asked before leaves Inspection empty.
  explicit TSaveSession(const std::string& path, bool inspect = true);
  ~TSaveSession();
  TSaveSession(const TSaveSession&) = delete;
  TSaveSession& operator=(const TSaveSession&) = delete;

  // Something was there to read: a file or a folder.
  bool Exists() const { return FExists; }
  // The profile the file holds, as LoadProfile gives it, and throws.
  TChannelProfile Load();
  // What a load of the bytes leaves out and a save would change (InspectBytes).
  const TInspection& Inspection() const { return FInspection; }
  // The question to ask before this save (SaveQuestion); nothing when the save keeps everything.
  std::optional<std::string> Question() const;
  // Writes profile's fields into the document read, keeping its other lines, and commits it.
  void Save(const TChannelProfile& profile, const TWrittenFields& fields = {});

 private:
  std::string FPath;
  rtl::TSaveLock FLock;
  bool FExists = false;
  TInspection FInspection;
  ini::TBigIniFile FFile{""};
};

}  // namespace profile
