// An internal fault of the program, raised where a check of its own invariants fails.
#pragma once

#include <stdexcept>
#include <string>

namespace rtl {

// The message ends with the source file and line, as in "text (file, line 12)".
class EAssertionFailed : public std::logic_error {
 public:
  EAssertionFailed(const std::string& message, const char* file, int line);
};

}  // namespace rtl
