/*
 * Joins the text what() returns; file must be a non-null C string.
 */
#include "rtl/AssertionError.h"

namespace rtl {

EAssertionFailed::EAssertionFailed(const std::string& message, const char* file, int line)
    : std::logic_error(message + " (" + file + ", line " + std::to_string(line) + ")") {}

}  // namespace rtl
