// EXPECT_IO_ERROR(statement, errno, path): the statement throws rtl::EInOutError with that error
// code, and its message names the path and the system's reason for the code.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace qstest {

::testing::AssertionResult ThrowsIoError(const std::function<void()>& statement,
                                         const char* statementText, int errorCode,
                                         const std::string& path);

}  // namespace qstest

#define EXPECT_IO_ERROR(statement, errorCode, path)                                     \
  GTEST_AMBIGUOUS_ELSE_BLOCKER_                                                         \
  if (const ::testing::AssertionResult qs_io_error_result =                             \
          ::qstest::ThrowsIoError([&] { statement; }, #statement, (errorCode), (path))) \
    ;                                                                                   \
  else                                                                                  \
    GTEST_NONFATAL_FAILURE_(qs_io_error_result.message())
