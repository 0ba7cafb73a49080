#include "rtl/SavePlan.h"

#include <cerrno>

namespace rtl {

TSaveMethod ChooseSaveMethod(const TSaveFacts& facts) {
  // A new file has nothing to lose and is best created whole under its name in one step.
  if (!facts.Exists) return TSaveMethod::Replace;
  if (!facts.SingleLink || !facts.TempNameFits || facts.RenameRefused) return TSaveMethod::InPlace;
  return TSaveMethod::Replace;
}

bool FallsBackToInPlace(TReplaceStep step, int errorCode) {
  switch (step) {
    case TReplaceStep::CreateTemp:
    case TReplaceStep::Rename:
      return errorCode == EACCES || errorCode == EPERM;
    case TReplaceStep::KeepOwner:
      // Whatever the reason, a replacement would hand the file to someone else.
      return true;
  }
  return false;
}

}  // namespace rtl
