// The INI document engine: a whole INI file held in memory as sections of verbatim lines, read
// once, served from memory and written back whole only when something changed.
//
// Names of sections and keys are compared ignoring letter case (rtl::SameName). Look-ups go
// through hash indexes keyed by the name's canonical form, so finding a key in a section of a
// hundred thousand lines costs what it costs in a section of ten; the indexes are built on the
// first look-up and give exactly the answers of a search from the remembered position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ini/LoadLimit.h"
#include "ini/SectionList.h"
#include "ini/Stream.h"
#include "rtl/Locale.h"
#include "rtl/StringList.h"
#include "rtl/TextFile.h"

namespace ini {

// The section names of a document, each with the section's line list (owned by the document).
using TSectionNames = rtl::TStringListOf<TLineList*>;

// A write refused because its section, key or value holds a byte that would end a line or the
// whole file when the file is next loaded (CR, LF, byte 26) or that ends a text for the programs
// that read these files (NUL). The message names the section and the key, which part holds the
// byte and which byte it is.
class EUnwritableText : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// An INI document bound to a file.
//
// Writing back: the destructor writes pending changes back, but it never throws. A caller that
// must know whether the file was written (a save) calls Commit before the object ends; Commit
// throws rtl::EInOutError when the file cannot be written and leaves the file as it was and
// Modified set. After such a failure the destructor does not try again (the caller already has
// the error), unless a later WriteBack or Commit succeeded. A failure of the destructor's own
// attempt goes to OnDestroyError, or to standard error when that is unset; it is never lost and
// never ends the program.
class TBigIniFile {
 public:
  // maxFileBytes bounds every file the document reads and writes (MaxFileBytes).
  explicit TBigIniFile(const std::string& fileName,
                       std::uint64_t maxFileBytes = kMaxChannelFileBytes);
  virtual ~TBigIniFile();
  TBigIniFile(const TBigIniFile&) = delete;
  TBigIniFile& operator=(const TBigIniFile&) = delete;

  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& fileName);

  virtual void AppendFromFile(const std::string& fileName);
  // Takes fileName as SetFileName does, but loads bytes that the caller has read from it, so that
  // one read serves the document and whatever else the caller does with the bytes. Pending
  // changes are written back first; bytes past MaxFileBytes are refused (FileTooLarge).
  void LoadBytes(const std::string& fileName, rtl::TTextBuffer bytes);
  virtual void Clear();
  virtual void RemoveKey(std::string_view section, std::string_view key);
  virtual void RemoveSection(std::string_view section);
  virtual void ExportLines(rtl::TStringList& target);
  virtual void ImportLines(const rtl::TStringList& source);
  virtual void WriteBack();
  // The bytes WriteBack would write, counted no further than the first section that takes them
  // past MaxFileBytes.
  std::uint64_t WrittenSize();
  virtual std::string ReadValue(std::string_view section, std::string_view key,
                                std::string_view defaultValue);
  virtual std::int32_t ReadHexBytes(std::string_view section, std::string_view key,
                                    TStream& target);
  virtual bool ReadBool(std::string_view section, std::string_view key, bool defaultValue);
  virtual rtl::TDateTime ReadDate(std::string_view section, std::string_view key,
                                  rtl::TDateTime defaultValue);
  virtual rtl::TDateTime ReadDateTime(std::string_view section, std::string_view key,
                                      rtl::TDateTime defaultValue);
  virtual double ReadFloat(std::string_view section, std::string_view key, double defaultValue);
  virtual std::int32_t ReadInteger(std::string_view section, std::string_view key,
                                   std::int32_t defaultValue);
  virtual void ReadKeyNames(std::string_view section, rtl::TStringList& target);
  virtual void ReadSectionNames(TSectionNames& target);
  virtual void ReadSectionLines(std::string_view section, rtl::TStringList& target);
  virtual std::string ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue);
  virtual rtl::TDateTime ReadTime(std::string_view section, std::string_view key,
                                  rtl::TDateTime defaultValue);
  virtual bool HasSection(std::string_view section);
  virtual void Commit();
  virtual bool HasKey(std::string_view section, std::string_view key);
  virtual void WriteValue(std::string_view section, std::string_view key, std::string_view value);
  virtual void WriteBool(std::string_view section, std::string_view key, bool value);
  virtual void WriteHexBytes(std::string_view section, std::string_view key, TStream& source);
  virtual void WriteDate(std::string_view section, std::string_view key, rtl::TDateTime value);
  virtual void WriteDateTime(std::string_view section, std::string_view key, rtl::TDateTime value);
  virtual void WriteFloat(std::string_view section, std::string_view key, double value);
  virtual void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
  // Throws EUnwritableText, changing nothing, for a section, key or value that holds CR, LF,
  // byte 26 or NUL. Every typed write and WriteValue go through it.
  virtual void WriteString(std::string_view section, std::string_view key, std::string_view value);
  virtual void WriteTime(std::string_view section, std::string_view key, rtl::TDateTime value);

  bool Modified = false;
  int TextBufferSize = kFileReadBuffer;
  // A file past this many bytes is not read (its bytes counted as they arrive), and a write-back
  // that would make a larger file writes nothing: either way FileTooLarge (LoadLimit.h) says so.
  // A document that is saved can so always be loaded again.
  std::uint64_t MaxFileBytes;
  TDuplicateSectionEvent OnDuplicateSection;
  int CurrentSection = 0;
  bool ClearTargetFirst = false;
  bool DropComments = false;
  bool KeyLinesOnly = false;
  bool TrimAroundEquals = false;
  bool StripQuotes = false;
  bool TrimTrailing = false;
  TSectionList Sections;
  // Told about a failure of the write-back that the destructor runs.
  std::function<void(const std::exception&)> OnDestroyError;

 private:
  // What a line becomes under the loading rules.
  enum class TLineKind { Skip, Header, Line };

  void ClearSections();
  // Loads the bytes read gives, as AppendFromFile loads a file's.
  void AppendBytes(const std::string& fileName, const std::function<rtl::TTextBuffer()>& read);
  // Finds a section as key reads and writes do, from CurrentSection, and moves CurrentSection;
  // with create, a missing section is appended. -1 when there is none.
  int LocateSection(std::string_view section, bool create);
  // The line that holds key in section; false when there is none.
  bool FindKeyLine(std::string_view section, std::string_view key, std::string_view& line);
  // Applies the loading rules to one line in place. A header's name is the line between its
  // brackets.
  TLineKind Classify(char* p, std::size_t& size) const;
  void FinishLoad();

  std::string FFileName;
  // The bytes of every file loaded into the document, packed (TPackedText); sections and lines
  // read from them are views.
  std::vector<rtl::TTextBuffer> FBuffers;
  bool FWriteBackFailed = false;
};

}  // namespace ini
