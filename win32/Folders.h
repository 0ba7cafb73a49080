// Where the Windows window finds its server catalogue.
#pragma once

#include <vector>

#include "profile/Catalogue.h"

namespace win32 {

// Servers\ beside the executable, then the user's own %APPDATA%\quorvelsetup\Servers\ (UTF-8,
// each ending in "\").
std::vector<profile::TCatalogueFolder> CatalogueFolders();

}  // namespace win32
