/*
 * Runs a statement and turns what it throws into a gtest result, checking the error's type, code
 * and message together. Each way to fail has its own text, so a log tells a wrong code or message
 * from another exception and from none.
 */
#include "tests/support/IoErrorCheck.h"

#include <exception>

#include "rtl/IoError.h"

namespace qstest {

::testing::AssertionResult ThrowsIoError(const std::function<void()>& statement,
                                         const char* statementText, int errorCode,
                                         const std::string& path) {
  const std::string reason = rtl::SystemErrorText(errorCode);
  try {
    statement();
  } catch (const rtl::EInOutError& error) {
    const std::string message = error.what();
    // Path and reason are looked for separately, so the message may order and join them as it
    // likes.
    if (error.ErrorCode == errorCode && message.find(path) != std::string::npos &&
        message.find(reason) != std::string::npos)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << statementText << "\n  threw an I/O error with code " << error.ErrorCode << " ("
           << rtl::SystemErrorText(error.ErrorCode) << ") and the message \"" << message
           << "\"\n  expected code " << errorCode << " (" << reason << ") and a message naming "
           << path;
  } catch (const std::exception& error) {
    // An exception not derived from std::exception passes through to the caller.
    return ::testing::AssertionFailure()
           << statementText << "\n  threw another error: \"" << error.what()
           << "\"; expected an I/O error (" << reason << ") naming " << path;
  }
  return ::testing::AssertionFailure()
         << statementText << "\n  threw nothing; expected an I/O error (" << reason << ") naming "
         << path;
}

}  // namespace qstest
