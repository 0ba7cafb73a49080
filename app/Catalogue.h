// Where the window finds its server catalogue.
#pragma once

#include <string>

namespace app {

// Points the catalogue at another folder (given with its trailing separator) instead of the
// Servers folder beside the executable; an empty string goes back to that one. Returns the folder
// set before. For tests, which must not depend on what lies beside their own executable.
std::string SetServersFolderForTesting(std::string folder);

// The user's own catalogue, read after the one beside the program: quorvelsetup/Servers/ in the
// user's data folder ($XDG_DATA_HOME, by default ~/.local/share), with its trailing separator.
std::string UserServersFolder();

}  // namespace app
