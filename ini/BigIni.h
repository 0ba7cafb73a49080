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
#include <string>
#include <string_view>
#include <vector>

#include "ini/Stream.h"
#include "rtl/Locale.h"
#include "rtl/StringList.h"
#include "rtl/TextFile.h"

namespace ini {

// Maps names to the first position that holds them, for lists whose entries are looked up by a
// name ignoring letter case. Built on demand, forgotten when positions shift.
class TNameIndex {
 public:
  // Gives the key of the entry at a position, or false for an entry without one. A plain
  // function and its list, since it runs for every line of a section when the index is built.
  struct KeyAt {
    const void* list;
    bool (*key)(const void* list, int position, std::string_view& key);
    bool operator()(int position, std::string_view& out) const { return key(list, position, out); }
  };

  bool Built() const { return built_; }
  void Forget();
  void Build(int count, const KeyAt& keyAt);
  // The entry at position was appended at the end of the list.
  void Appended(int position, const KeyAt& keyAt);
  // The first position whose key equals name, or -1. Look-ups that walk the list in order (a
  // window reading its keys as it wrote them) are answered from the position after the previous
  // answer, without a trip to a random slot of the table.
  int Find(std::string_view name, const KeyAt& keyAt) const;
  // True when some name stands at more than one position.
  bool HasDuplicates() const { return duplicates_; }

 private:
  struct TSlot {
    std::uint32_t position1 = 0;  // position + 1; 0 marks a free slot
    std::uint32_t hash = 0;
  };
  void Insert(int position, std::uint32_t hash, const KeyAt& keyAt);
  void Grow();

  std::vector<TSlot> slots_;
  std::vector<bool> first_;  // per position: it has a key and no earlier position has that key
  std::size_t used_ = 0;
  mutable int last_ = -1;  // the previous answer
  bool built_ = false;
  bool duplicates_ = false;
};

// The lines of one section, verbatim and in order. Lines read from a file are views into the
// document's copy of that file; a line is copied only when it is written.
class TLineList {
 public:
  TLineList() = default;
  TLineList(const TLineList&) = delete;
  TLineList& operator=(const TLineList&) = delete;

  int Count() const { return static_cast<int>(lines_.size()); }
  std::string_view Strings(int index) const { return At(index).Text(); }
  void SetStrings(int index, std::string_view text);
  int Add(std::string_view text);
  void Insert(int index, std::string_view text);
  void Delete(int index);
  void Clear();
  void AddStrings(const TLineList& other);

  // The first line whose key (its text before the first "=") equals name, or -1.
  int IndexOfName(std::string_view name) const;
  // The text after the first "=" of that line; empty when there is none.
  std::string Values(std::string_view name) const;

 private:
  friend class TBigIniFile;

  // One line: a view into bytes that the document owns, or a copy of its own.
  class TLine {
   public:
    static TLine View(std::string_view text) { return TLine(text.data(), text.size(), false); }
    static TLine Copy(std::string_view text);
    TLine(TLine&& other) noexcept;
    TLine& operator=(TLine&& other) noexcept;
    ~TLine() { Release(); }
    std::string_view Text() const { return {data_, size_}; }

   private:
    TLine(const char* data, std::size_t size, bool owned)
        : data_(data), size_(size), owned_(owned) {}
    void Release();
    const char* data_;
    std::size_t size_ : 63;
    std::size_t owned_ : 1;
  };

  const TLine& At(int index) const;
  // Adds a line that lives in the document's own file bytes.
  void AddView(std::string_view text);
  void Changed(int position);
  TNameIndex::KeyAt KeyAt() const;

  std::vector<TLine> lines_;
  mutable TNameIndex index_;
};

// Receives the name, the earlier and the later line list of two sections of one name; true
// keeps the earlier section, false the later one. It may change both lists before it answers.
using TDuplicateSectionEvent =
    std::function<bool(std::string_view name, TLineList& earlier, TLineList& later)>;

// The document's sections in file order, each a name with its line list.
class TSectionList {
 public:
  TSectionList() = default;
  TSectionList(const TSectionList&) = delete;
  TSectionList& operator=(const TSectionList&) = delete;
  virtual ~TSectionList() = default;

  int Count() const { return static_cast<int>(entries_.size()); }
  const std::string& Strings(int index) const { return At(index).name; }
  TLineList* Objects(int index) const { return At(index).lines.get(); }
  TLineList& LinesAt(int index) const;
  int AddObject(std::string name, std::unique_ptr<TLineList> lines);
  void Delete(int index);
  void Clear();

  // The first section named name, searching from LastFound to the end and then from the start;
  // a hit becomes LastFound. -1 when there is none.
  virtual int IndexOf(std::string_view name);
  // The first entry whose text before its first "=" equals name, or -1. LastFound is untouched.
  virtual int FindEntryName(std::string_view name) const;
  // Discards all but one section of each name: without a handler the first in the file stays.
  // True when a section was discarded.
  bool RemoveDuplicates(const TDuplicateSectionEvent& handler);

  // The search of IndexOf from any start position, moving nothing.
  int FindFrom(std::string_view name, int start) const;

  int LastFound = 0;

 private:
  struct TEntry {
    std::string name;
    std::unique_ptr<TLineList> lines;
  };
  const TEntry& At(int index) const;
  TNameIndex::KeyAt KeyAt() const;

  std::vector<TEntry> entries_;
  mutable TNameIndex index_;
};

// The section names of a document, each with the section's line list (owned by the document).
using TSectionNames = rtl::TStringListOf<TLineList*>;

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
  explicit TBigIniFile(const std::string& fileName);
  virtual ~TBigIniFile();
  TBigIniFile(const TBigIniFile&) = delete;
  TBigIniFile& operator=(const TBigIniFile&) = delete;

  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& fileName);

  virtual void AppendFromFile(const std::string& fileName);
  virtual void Clear();
  virtual void RemoveKey(std::string_view section, std::string_view key);
  virtual void RemoveSection(std::string_view section);
  virtual void ExportLines(rtl::TStringList& target);
  virtual void ImportLines(const rtl::TStringList& source);
  virtual void WriteBack();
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
  virtual void WriteString(std::string_view section, std::string_view key, std::string_view value);
  virtual void WriteTime(std::string_view section, std::string_view key, rtl::TDateTime value);

  bool Modified = false;
  int TextBufferSize = 28672;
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
  // Where a key stands: its section's line list (null when the section is missing) and the
  // index of its first line (-1 when the key is missing).
  struct TKeyPlace {
    TLineList* lines = nullptr;
    int index = -1;
  };

  void ClearSections();
  TKeyPlace LocateKey(std::string_view section, std::string_view key, bool create);
  // Applies the loading rules to one line; appends it (or not) to *current. True when the line
  // was appended.
  bool TakeLine(std::span<char> line, TLineList*& current, bool ownsBytes);
  void FinishLoad();

  std::string FFileName;
  // The bytes of every file loaded into the document; lines read from them are views.
  std::vector<rtl::TTextBuffer> FBuffers;
  bool FWriteBackFailed = false;
};

}  // namespace ini
