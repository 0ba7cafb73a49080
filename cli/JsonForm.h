// The JSON form of a channel settings file: what `show --json` prints and `new --json` reads.
//
// The members are the window's fields as the window shows them, so a file that holds only what
// the window writes comes back byte for byte from its own JSON. What a file holds beyond that is
// named under "leftOut" instead of being dropped without a word.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "profile/ChannelProfile.h"
#include "profile/Form.h"
#include "profile/SaveFindings.h"

namespace qchannel {

// Member order as written, so a document reads in the order of the window's fields.
using TJson = nlohmann::ordered_json;

// A document that is not JSON, or not of this form. The message names where and what was
// expected; it is for the user.
class EJsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The most a document may hold. A file of 100,000 channels (the most a load takes) with names of
// 200 bytes is about 36 MB as show --json prints it, with Japanese names; 64 MiB leaves room for
// names written as \u escapes and stops a document that would fill the memory before it is read.
inline constexpr std::size_t kMaxJsonBytes = std::size_t{64} << 20;
// The deepest nesting of arrays and objects: the form needs four levels.
inline constexpr std::size_t kMaxJsonDepth = 64;

// Parses a whole document in time in proportion to its length. source names it in messages (a
// file name, or standard input); a syntax error, a number too large to read, a nesting deeper
// than kMaxJsonDepth and a member given twice in one object are placed by line and character
// (a character of UTF-8 counts once), the member also by its JSON pointer. A text longer than
// kMaxJsonBytes is refused before it is read. Of the document's form only what ReadSpecs reads
// is kept: what a description's "leftOut" holds is checked as JSON and left out, and an object
// keeps its first ten members, among which stands any member the form has, or the first it
// has not.
TJson ParseJson(std::string_view text, std::string_view source);

// The refusal of a document past kMaxJsonBytes.
std::string DocumentTooLargeText(std::string_view source);

// The profile as the window shows it. fileBytes are the bytes of the file it was read from:
// the lines a file written from this document would not hold, the fields whose bytes are no text
// and any text after a byte 26 are listed under "leftOut", which is absent when nothing is; what
// the file's inspection found (profile/SaveFindings.h) under "findings", each with its weight.
TJson ShowJson(const profile::TChannelProfile& profile, std::string_view fileBytes,
               const profile::TInspection& inspection);

// One channel file described by a document: the form it fills, the start channel it names (found
// among the channels by the caller), and for an element of an array the file it goes to.
struct TSpec {
  std::string Pointer;  // where in the document the description stands ("" for the whole)
  profile::TFormText Form;
  std::u16string Start;
  std::string File;  // only for an element of an array
};

// Reads one object (withFile false) or an array of objects each with a "file" member. Throws
// EJsonError naming the member (as a JSON pointer) and what it should be.
std::vector<TSpec> ReadSpecs(const TJson& document, bool withFile, std::string_view source);

// A name from a document names a file in the output folder and nothing else: no folder
// separator of any platform, no drive, not "." or "..", no control character, not empty.
bool IsPlainFileName(std::string_view name);

}  // namespace qchannel
