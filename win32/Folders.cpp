/*
 * Lists the program's own folder first, then the user's, which is left out when the system cannot
 * give the application data path.
 */
#include "win32/Folders.h"

#include <windows.h>

#include <shlobj.h>

#include <string>

#include "rtl/PathName.h"
#include "win32/WinText.h"

namespace win32 {

namespace {

// The folder part of a path, with its final separator.
std::wstring FolderOf(const std::wstring& path) {
  return path.substr(0, rtl::FolderLength(path));
}

std::wstring WithSeparator(std::wstring folder) {
  // An empty folder stays empty, as a lone separator would mean the drive's root.
  if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
  return folder;
}

}  // namespace

std::vector<profile::TCatalogueFolder> CatalogueFolders() {
  std::vector<profile::TCatalogueFolder> folders;
  std::wstring program(32768, L'\0');
  // The call returns the length without the terminator, so the resize drops the unused zeros.
  program.resize(GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size())));
  folders.push_back({Utf8(FolderOf(program) + L"Servers\\"), false});

  wchar_t appData[MAX_PATH] = {};
  if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData)))
    folders.push_back({Utf8(WithSeparator(appData) + L"quorvelsetup\\Servers\\"), true});
  return folders;
}

}  // namespace win32
