/*
 * Checks a string list through its public calls: splitting text into entries, lookup that ignores
 * case, index errors, and sorting with attached objects. Lines copies a list into a vector, so
 * that a test compares all entries at once. Some strings hold two-byte characters whose second
 * byte equals an ASCII letter or a backslash.
 */
#include "rtl/StringList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const rtl::TStringList& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Strings(i));
  return lines;
}

TEST(StringList, SetTextSplitsLines) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // CR LF is one break, but LF CR or CR CR is two. A break at the end opens no further line, and a
  // NUL ends the text: the 8-byte case stops after "b".
  const std::vector<Case> cases = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb\rc", {"a", "b", "c"}},
      {"a\r\n", {"a"}},
      {"a\n\n", {"a", ""}},
      {"\r\n", {""}},
      {"\r\n\r\n", {"", ""}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},  // LF then CR is two breaks
      {std::string("a\r\nb\0c\nd", 8), {"a", "b"}},
      {std::string("\0a", 2), {}},
      {"\x83\x5C\r\n=", {"\x83\x5C", "="}},
  };
  for (const Case& c : cases) {
    rtl::TStringList list;
    // SetText must replace this entry, not add to it.
    list.Add("old");
    list.SetText(c.text);
    EXPECT_EQ(Lines(list), c.lines) << c.text;
  }
}

TEST(StringList, IndexOfFindsTheFirstEntryIgnoringCase) {
  rtl::TStringList list;
  for (const char* s : {"Dest", "Channels", "\x83\x41", "start", "START"}) list.Add(s);
  EXPECT_EQ(list.IndexOf("dest"), 0);
  EXPECT_EQ(list.IndexOf("CHANNELS"), 1);
  EXPECT_EQ(list.IndexOf("\x83\x41"), 2);
  // Folding case byte by byte would turn 61 into 41 and wrongly match entry 2.
  EXPECT_EQ(list.IndexOf("\x83\x61"), -1);
  EXPECT_EQ(list.IndexOf("Start"), 3);
  EXPECT_EQ(list.IndexOf("Dest "), -1);
  EXPECT_EQ(rtl::TStringList().IndexOf(""), -1);
}

TEST(StringList, IndexErrorsThrow) {
  rtl::TStringList list;
  list.Add("a");
  EXPECT_THROW(list.Strings(1), rtl::EStringListError);
  EXPECT_THROW(list.Strings(-1), rtl::EStringListError);
  EXPECT_THROW(list.SetStrings(1, "x"), rtl::EStringListError);
  EXPECT_THROW(list.Objects(1), rtl::EStringListError);
  EXPECT_THROW(list.Delete(1), rtl::EStringListError);
  EXPECT_THROW(list.Insert(2, "x"), rtl::EStringListError);
  EXPECT_THROW(list.Insert(-1, "x"), rtl::EStringListError);
  EXPECT_EQ(list.Count(), 1);
  // An index equal to Count appends here, although Strings and Delete refuse it.
  list.Insert(1, "b");
  list.Insert(0, "c");
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"c", "a", "b"}));
  list.Delete(1);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"c", "b"}));
}

TEST(StringList, OwnsAttachedObjectsAndSortsByName) {
  rtl::TStringListOf<std::unique_ptr<int>> list;
  list.AddObject("b", std::make_unique<int>(2));
  list.AddObject("C", std::make_unique<int>(3));
  list.AddObject("A", std::make_unique<int>(1));
  // Insert attaches no object, so Sort must carry a null pointer along with this name.
  list.Insert(0, "none");
  list.Sort();
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Strings(0), "A");
  EXPECT_EQ(*list.Objects(0), 1);
  EXPECT_EQ(list.Strings(1), "b");
  EXPECT_EQ(*list.Objects(1), 2);
  EXPECT_EQ(list.Strings(2), "C");
  EXPECT_EQ(list.Strings(3), "none");
  EXPECT_EQ(list.Objects(3), nullptr);
}

}  // namespace
