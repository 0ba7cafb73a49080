// How a save puts its bytes in place of an existing file, decided the same way on every platform.
//
// Replacing (a new file beside the target, synced, then renamed over it) leaves either the old
// file or the whole new one, whatever happens midway. It is used only when nothing of the old
// file is lost with it: the new file gets the target's owner, group and mode, the target has no
// other name (a hard link would keep the old content), and the rename is allowed. Otherwise the
// target is rewritten in place, which keeps owner, links and attributes by construction, and
// which restores the original bytes if it fails. The rule mature editors follow (vim's
// backupcopy=auto).
#pragma once

namespace rtl {

// What is known about a target before the save writes anything.
struct TSaveFacts {
  bool Exists = false;
  bool SingleLink = true;      // no other name leads to the same file
  bool TempNameFits = true;    // the new file's path is within the system's path limit
  bool RenameRefused = false;  // a sticky folder would refuse to rename over the target
};

enum class TSaveMethod { Replace, InPlace };

TSaveMethod ChooseSaveMethod(const TSaveFacts& facts);

// The steps of a replacement that may find out only by trying that the file cannot be replaced.
enum class TReplaceStep {
  CreateTemp,  // the folder refuses a new file
  KeepOwner,   // the new file cannot be given the target's owner and group
  Rename,      // the rename over the target is refused
};

// True when a failure of that step with that error code (errno) means "rewrite in place
// instead"; false when it is an error of the save (a full disk, say).
bool FallsBackToInPlace(TReplaceStep step, int errorCode);

}  // namespace rtl
