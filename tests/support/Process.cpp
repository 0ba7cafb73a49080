/*
 * Starts a second copy of the running test program with one environment variable set, from which
 * RunRole in the copy learns that it has a role to play and with what value. The copy's filter
 * excludes every test, so RunRole must be reached outside a test. In the parent, id_ stays -1 if
 * the start failed, and ended_ marks a child already collected, whose exit code is then kept in
 * code_.
 */
#include "tests/support/Process.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#ifndef _WIN32
extern char** environ;
#endif

namespace qstest {

#ifdef _WIN32
TChild::TChild(const std::string& variable, const std::string& value) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring line = L"\"" + std::wstring(self) + L"\" --gtest_filter=-*";
  // Inherited by the child; this program starts no other process meanwhile.
  SetEnvironmentVariableA(variable.c_str(), value.c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into its command line, so it gets the string's own buffer.
  if (CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                     &process)) {
    CloseHandle(process.hThread);
    // The process handle stays open until Wait closes it.
    id_ = reinterpret_cast<long long>(process.hProcess);
  }
  SetEnvironmentVariableA(variable.c_str(), nullptr);
}

bool TChild::Running() {
  if (ended_ || id_ == -1) return false;
  return WaitForSingleObject(reinterpret_cast<HANDLE>(id_), 0) == WAIT_TIMEOUT;
}

int TChild::Wait() {
  if (ended_ || id_ == -1) return code_;
  const HANDLE process = reinterpret_cast<HANDLE>(id_);
  WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  if (GetExitCodeProcess(process, &code)) code_ = static_cast<int>(code);
  CloseHandle(process);
  ended_ = true;
  return code_;
}
#else
TChild::TChild(const std::string& variable, const std::string& value) {
  // Inherited by the child; this program starts no other process meanwhile.
  ::setenv(variable.c_str(), value.c_str(), 1);
  char self[] = "/proc/self/exe";
  char filter[] = "--gtest_filter=-*";
  char* argv[] = {self, filter, nullptr};
  pid_t pid = -1;
  // Under qemu-user (the 32-bit tests) the kernel cannot start this program by itself: the child
  // goes through the emulator too, given the program's real path.
  const char* emulator = std::getenv("QS_TEST_EMULATOR");
  if (emulator != nullptr && *emulator != '\0') {
    // Resolved here, because in the emulator's own process the link would name the emulator.
    std::string program = std::filesystem::read_symlink(self).string();
    std::string tool = emulator;
    char* emulated[] = {tool.data(), program.data(), filter, nullptr};
    if (::posix_spawnp(&pid, tool.c_str(), nullptr, nullptr, emulated, environ) == 0) id_ = pid;
  } else if (::posix_spawn(&pid, self, nullptr, nullptr, argv, environ) == 0) {
    id_ = pid;
  }
  ::unsetenv(variable.c_str());
}

bool TChild::Running() {
  if (ended_ || id_ == -1) return false;
  int status = 0;
  // A result other than 0 means that the child is collected or cannot be waited for, so the code
  // is stored now for a later Wait.
  const pid_t done = ::waitpid(static_cast<pid_t>(id_), &status, WNOHANG);
  if (done == 0) return true;
  ended_ = true;
  code_ = done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return false;
}

int TChild::Wait() {
  if (ended_ || id_ == -1) return code_;
  int status = 0;
  const pid_t done = ::waitpid(static_cast<pid_t>(id_), &status, 0);
  ended_ = true;
  code_ = done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return code_;
}
#endif

bool TChild::Started() const {
  return id_ != -1;
}

TChild::~TChild() {
  // Blocks until the child ends, so whatever the child waits for must happen before this object
  // goes.
  Wait();
}

void RunRole(const char* variable, const std::function<int(const std::string& value)>& role) {
  const char* value = std::getenv(variable);
  if (!value) return;
  const int code = role(value);
  // _Exit need not flush the C streams, so the role's output is written out first.
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace qstest
