// A file that another program rewrites while this one reads it, made through the replaceable
// file calls: the first `times` reads each rewrite the file first, growing it by one byte or,
// with sameSize, changing its first byte and giving it a later time stamp, as a writer some
// moments later would leave. Made once per platform.
#pragma once

#include <string>

#include "rtl/FileOps.h"

namespace rtltest {

rtl::TFileOps ChangingWhileRead(const std::string& path, int times, bool sameSize);
// The error code of a read refused because the file kept changing.
int ChangedWhileReadCode();

}  // namespace rtltest
