// The program's entry: the system's arguments, streams and language in, Run's answer out.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/Qchannel.h"
#include "profile/CommandLine.h"
#include "profile/Form.h"
#include "profile/Texts.h"
#include "rtl/IoError.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, whose declarations it uses.
#include <shellapi.h>

#include "rtl/Utf8.h"
#endif

namespace {

std::string ReadStandardInput(std::size_t limit) {
#ifdef _WIN32
  // Bytes as they come: a CR LF of the document stays one.
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  return qchannel::ReadStream(stdin, limit);
}

#ifdef _WIN32
std::vector<std::string> Arguments(int, char**) {
  // The ANSI argv would have replaced every character outside the code page.
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 0; wide && i < count; ++i)
    arguments.push_back(rtl::Utf16ToUtf8(reinterpret_cast<const char16_t*>(wide[i])));
  LocalFree(wide);
  return arguments;
}

// An argument holding what UTF-8 cannot spell (a lone surrogate) would reach a file as another
// text or another file name than the one given.
bool ArgumentsSpelled() {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  bool spelled = true;
  for (int i = 0; wide && i < count; ++i)
    spelled = spelled && profile::AcceptsOutsideText(reinterpret_cast<const char16_t*>(wide[i]));
  LocalFree(wide);
  return spelled;
}

bool Japanese() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
}

// A console gets UTF-16 through the wide call, whatever its code page; a file or a pipe gets the
// UTF-8 bytes.
void Write(DWORD which, const std::string& text) {
  if (text.empty()) return;
  const HANDLE handle = GetStdHandle(which);
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    const std::u16string wide = rtl::Utf8ToUtf16(text).value_or(u"?");
    DWORD written = 0;
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  DWORD written = 0;
  WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}
void WriteOut(const std::string& text) {
  Write(STD_OUTPUT_HANDLE, text);
}
void WriteErr(const std::string& text) {
  Write(STD_ERROR_HANDLE, text);
}
#else
std::vector<std::string> Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

// The language of messages as the C library chooses it: LC_ALL, then LC_MESSAGES, then LANG.
bool Japanese() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return std::string(value).starts_with("ja");
  }
  return false;
}

void WriteOut(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}
void WriteErr(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  qchannel::TConsole console;
  console.Japanese = Japanese();
  console.ReadInput = ReadStandardInput;
#ifdef _WIN32
  if (!ArgumentsSpelled()) {
    WriteErr(profile::UsageRefusal("qchannel", profile::LoneSurrogateRefusal));
    return profile::UsageExitCode;
  }
#endif
  const int code = qchannel::Run(Arguments(argc, argv), console);
  WriteOut(console.Out);
  WriteErr(console.Err);
  return code;
}
