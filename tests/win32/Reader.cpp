// Another program reading the window, as screen readers and automation tools do: started by the
// window's tests with what to read, it answers through its exit code, 0 when everything read was
// as expected.
//
//   win32_reader list HWND COUNT   asks the channel list for the text of each of COUNT entries
//   win32_reader qchannel PATH     gives qchannel.exe at PATH arguments that hold a lone surrogate
//   win32_reader walk HWND PATH    walks the window's accessibility object (MSAA) and writes a
//                                  line for each child to PATH (UTF-16): role, state, name, value;
//                                  a child's own children follow it, marked with "+"
#include <windows.h>

#include <oleacc.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// A list box's answer to a message, or nothing when the window did not answer (gone or hung).
bool Ask(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& answer) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 10000, &result))
    return false;
  answer = static_cast<LRESULT>(result);
  return true;
}

// A list without strings of its own has no text to give: every entry answers LB_ERR, and the
// buffer stays as it was.
int ReadList(HWND list, int count) {
  int wrong = 0;
  for (int item = 0; item < count; ++item) {
    LRESULT length = 0;
    if (!Ask(list, LB_GETTEXTLEN, static_cast<WPARAM>(item), 0, length)) return 3;
    std::vector<wchar_t> buffer(16, L'?');
    LRESULT got = 0;
    if (!Ask(list, LB_GETTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(buffer.data()),
             got))
      return 3;
    if (length != LB_ERR || got != LB_ERR) {
      std::fprintf(stderr, "entry %d: LB_GETTEXTLEN %lld, LB_GETTEXT %lld\n", item,
                   static_cast<long long>(length), static_cast<long long>(got));
      ++wrong;
    }
  }
  return wrong == 0 ? 0 : 1;
}

// Runs a program with a command line; its exit code, or -1.
int Run(const std::wstring& program, std::wstring line) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return -1;
  WaitForSingleObject(process.hProcess, 60000);
  DWORD code = static_cast<DWORD>(-1);
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

// A file name and a value with a lone surrogate are refused as a mistake of the command line
// (exit code 2), and nothing is written; the same without it is written.
int GiveLoneSurrogates(const std::wstring& qchannel) {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder =
      std::wstring(temp) + L"win32_reader_" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring program = L"\"" + qchannel + L"\" ";
  struct Case {
    const wchar_t* what;
    std::wstring file;
    std::wstring name;
    int code;
  } cases[] = {
      {L"a lone surrogate in the file name",
       L"A\xDC80"
       L"B.qchannel",
       L"n", 2},
      {L"a lone surrogate in a value", L"value.qchannel",
       L"A\xDC80"
       L"B",
       2},
      {L"a lone high half in a value", L"high.qchannel", L"A\xD83D", 2},
      {L"a character of two halves", L"pair.qchannel", L"A\xD83C\xDC80", 1},
      {L"plain text", L"plain.qchannel", L"AB", 0},
  };
  int wrong = 0;
  for (const Case& c : cases) {
    const std::wstring path = folder + L"\\" + c.file;
    const int code =
        Run(qchannel, program + L"set \"" + path + L"\" --channel x --name \"" + c.name + L"\"");
    // What a refusal or a failure leaves: no file under either spelling of the name.
    WIN32_FIND_DATAW found;
    const HANDLE any = FindFirstFileW((folder + L"\\*.qchannel").c_str(), &found);
    const bool written = any != INVALID_HANDLE_VALUE;
    if (written) FindClose(any);
    if (code != c.code || written != (c.code == 0)) {
      std::fwprintf(stderr, L"%ls: exit code %d, %ls\n", c.what, code,
                    written ? L"a file written" : L"nothing written");
      ++wrong;
    }
    if (written) DeleteFileW((folder + L"\\" + found.cFileName).c_str());
  }
  RemoveDirectoryW(folder.c_str());
  return wrong == 0 ? 0 : 1;
}

std::wstring Take(BSTR text) {
  std::wstring taken = text ? std::wstring(text, SysStringLen(text)) : L"";
  SysFreeString(text);
  return taken;
}

// A line for one element: role, state, name, value and description, separated by tabs.
std::wstring Describe(IAccessible* object, long id) {
  VARIANT child;
  VariantInit(&child);
  child.vt = VT_I4;
  child.lVal = id;
  VARIANT role, state;
  VariantInit(&role);
  VariantInit(&state);
  BSTR name = nullptr, value = nullptr, description = nullptr;
  object->get_accRole(child, &role);
  object->get_accState(child, &state);
  object->get_accName(child, &name);
  object->get_accValue(child, &value);
  object->get_accDescription(child, &description);
  return std::to_wstring(role.vt == VT_I4 ? role.lVal : -1) + L"\t" +
         std::to_wstring(state.vt == VT_I4 ? state.lVal : -1) + L"\t" + Take(name) + L"\t" +
         Take(value) + L"\t" + Take(description) + L"\n";
}

// The children of an object, a line each; a child that is an object of its own is followed by
// its children's lines, each marked with a "+" in front.
bool Children(IAccessible* object, std::wstring& lines, const std::wstring& mark) {
  long count = 0;
  if (FAILED(object->get_accChildCount(&count))) return false;
  std::vector<VARIANT> children(static_cast<std::size_t>(count));
  long got = 0;
  if (count > 0 && FAILED(AccessibleChildren(object, 0, count, children.data(), &got)))
    return false;
  for (long i = 0; i < got; ++i) {
    VARIANT& child = children[static_cast<std::size_t>(i)];
    if (child.vt == VT_I4) {
      lines += mark + Describe(object, child.lVal);
    } else if (child.vt == VT_DISPATCH && child.pdispVal) {
      IAccessible* inner = nullptr;
      if (FAILED(child.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&inner))))
        return false;
      lines += mark + Describe(inner, CHILDID_SELF);
      const bool read = Children(inner, lines, mark + L"+");
      inner->Release();
      if (!read) return false;
    } else {
      lines += mark + L"?\n";
    }
    VariantClear(&child);
  }
  return true;
}

int Walk(HWND window, const std::wstring& path) {
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 3;
  IAccessible* object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                        reinterpret_cast<void**>(&object))))
    return 3;
  std::wstring lines;
  const bool read = Children(object, lines, L"");
  object->Release();
  if (!read) return 1;
  const HANDLE file =
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 3;
  DWORD written = 0;
  WriteFile(file, lines.data(), static_cast<DWORD>(lines.size() * sizeof(wchar_t)), &written,
            nullptr);
  CloseHandle(file);
  CoUninitialize();
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wstring(argv[1]) == L"qchannel") return GiveLoneSurrogates(argv[2]);
  if (argc < 3) return 2;
  const std::wstring mode = argv[1];
  const auto window =
      reinterpret_cast<HWND>(static_cast<INT_PTR>(std::wcstoll(argv[2], nullptr, 10)));
  if (!IsWindow(window)) return 4;
  if (mode == L"walk" && argc == 4) return Walk(window, argv[3]);
  if (mode == L"list" && argc == 4) return ReadList(window, std::wcstol(argv[3], nullptr, 10));
  return 2;
}
