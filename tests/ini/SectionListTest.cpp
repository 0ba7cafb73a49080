/*
 * Checks the list of sections and the list of lines that make up an ini document: search by name,
 * removal of repeated names, and correct answers after changes. Small helpers build the lists and
 * read them back as vectors of text to compare. LastFound is both where IndexOf starts and what a
 * hit sets, so several tests assign it to fix where a search begins. The duplicate tests pass a
 * handler that receives both line lists and decides which one stays.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ini/BigIni.h"

namespace {

using ini::TLineList;
using ini::TSectionList;

// Returned as a unique_ptr because AddObject takes over ownership of a section's lines.
std::unique_ptr<TLineList> Lines(std::initializer_list<const char*> lines) {
  auto list = std::make_unique<TLineList>();
  for (const char* line : lines) list->Add(line);
  return list;
}

std::vector<std::string> Texts(const TLineList& lines) {
  std::vector<std::string> texts;
  for (int i = 0; i < lines.Count(); ++i) texts.emplace_back(lines.Strings(i));
  return texts;
}

std::vector<std::string> Names(const TSectionList& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.Count(); ++i) names.emplace_back(list.Strings(i));
  return names;
}

// AddObject accepts a name that is already there, which the tests on repeated names rely on. Every
// section gets its own empty line list.
void Fill(TSectionList& list, std::initializer_list<const char*> names) {
  for (const char* name : names) list.AddObject(name, std::make_unique<TLineList>());
}

// The search starts at LastFound and wraps past the end, so "Dest" at 0 is found after a hit at 2.
// Unlike CurrentSection of the whole document, LastFound stays put on a miss.
TEST(SectionList, IndexOfSearchesFromTheLastHitAndWraps) {
  TSectionList list;
  EXPECT_EQ(list.IndexOf("Dest"), -1);
  Fill(list, {"Dest", "Channels", "Start"});
  EXPECT_EQ(list.IndexOf("start"), 2);
  EXPECT_EQ(list.LastFound, 2);
  EXPECT_EQ(list.IndexOf("Dest"), 0);
  EXPECT_EQ(list.LastFound, 0);
  // A miss leaves the remembered position.
  list.LastFound = 1;
  EXPECT_EQ(list.IndexOf("Dest "), -1);
  EXPECT_EQ(list.LastFound, 1);
}

TEST(SectionList, WithNamesTwiceTheFirstFromTheRememberedPositionWins) {
  // Only between reading a file and removing its duplicates does a name stand twice.
  TSectionList list;
  Fill(list, {"A", "B", "a", "C"});
  EXPECT_EQ(list.IndexOf("A"), 0);
  list.LastFound = 1;
  EXPECT_EQ(list.IndexOf("A"), 2);
  // From 3 the search sees "C" and wraps to "A" at 0. That wins over "a" at 2, although the latter
  // has the exact spelling sought.
  list.LastFound = 3;
  EXPECT_EQ(list.IndexOf("a"), 0);
}

TEST(SectionList, ComparesNamesByCharacterIgnoringLetterCase) {
  struct TCase {
    const char* name;
    const char* stored;
    const char* sought;
    bool equal;
  };
  const TCase cases[] = {
      {"ASCII letter case", "Dest", "DEST", true},
      {"a trailing blank counts", "Dest", "Dest ", false},
      {"a leading blank counts", "Dest", " Dest", false},
      {"trail byte 5C (ソ) is no backslash", "\x83\x5C\x83\x74\x83\x67", "\x83\x5C\x83\x74\x83\x67",
       true},
      {"trail byte 5D (ゾ)", "x\x83\x5D", "X\x83\x5D", true},
      {"trail byte 5B (ー)", "\x81\x5B", "\x81\x5B", true},
      {"two codes of Roman numeral one", "\x87\x54", "\xFA\x4A", true},
      {"ア and ヂ differ only in an ASCII-like trail byte", "\x83\x41", "\x83\x61", false},
      {"full-width letters fold", "\x82\x60", "\x82\x81", true},
      {"width is not folded", "\x82\x60", "A", false},
      {"Greek folds", "\x83\x9F", "\x83\xBF", true},
      {"Cyrillic folds", "\x84\x40", "\x84\x70", true},
  };
  for (const auto& c : cases) {
    TSectionList list;
    // The first entry puts the expected hit at 1, so a result of 0 cannot pass for a match.
    Fill(list, {"Other", c.stored});
    EXPECT_EQ(list.IndexOf(c.sought), c.equal ? 1 : -1) << c.name;
  }
}

TEST(SectionList, LookUpsFollowDeletionsAndAdditions) {
  TSectionList list;
  Fill(list, {"A", "B", "C"});
  EXPECT_EQ(list.IndexOf("C"), 2);
  list.Delete(0);
  // The hit before left LastFound at 2, which is past the end now that two names remain, so the
  // search is started from 0.
  list.LastFound = 0;
  EXPECT_EQ(list.IndexOf("C"), 1);
  EXPECT_EQ(list.IndexOf("A"), -1);
  Fill(list, {"a"});
  EXPECT_EQ(list.IndexOf("A"), 2);
  list.Clear();
  EXPECT_EQ(list.IndexOf("A"), -1);
  EXPECT_THROW(list.LinesAt(0), rtl::EStringListError);
}

// An entry without an equals sign has no name here: "b" at 1 is passed over, even with LastFound
// on it, and "B=2" matches instead. This search leaves LastFound alone, whether it hits or misses.
TEST(SectionList, FindEntryNameComparesTheTextBeforeTheFirstEquals) {
  TSectionList list;
  Fill(list, {"a=1", "b", "B=2", "\x83\x5C=x"});
  list.LastFound = 1;
  EXPECT_EQ(list.FindEntryName("b"), 2);
  EXPECT_EQ(list.FindEntryName("\x83\x5C"), 3);
  EXPECT_EQ(list.FindEntryName("c"), -1);
  EXPECT_EQ(list.LastFound, 1);
}

// Two sections equal but for letter case, with another between them. Their lines differ, so a test
// can tell which one survived.
void DestStartDest(TSectionList& list) {
  list.AddObject("Dest", Lines({"a", "b"}));
  list.AddObject("Start", Lines({"s"}));
  list.AddObject("DEST", Lines({"c"}));
}

// The result says whether anything was removed. Without a handler the later sections go together
// with their lines; nothing is merged into the first.
TEST(SectionList, RemoveDuplicatesWithoutAHandlerKeepsTheFirst) {
  TSectionList single;
  Fill(single, {"Dest"});
  EXPECT_FALSE(single.RemoveDuplicates(nullptr));
  EXPECT_EQ(Names(single), std::vector<std::string>{"Dest"});

  TSectionList list;
  DestStartDest(list);
  EXPECT_TRUE(list.RemoveDuplicates(nullptr));
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Dest", "Start"}));
  EXPECT_EQ(Texts(list.LinesAt(0)), (std::vector<std::string>{"a", "b"}));

  TSectionList three;
  three.AddObject("A", Lines({"1"}));
  three.AddObject("a", Lines({"2"}));
  three.AddObject("A", Lines({"3"}));
  EXPECT_TRUE(three.RemoveDuplicates(nullptr));
  EXPECT_EQ(Names(three), std::vector<std::string>{"A"});
  EXPECT_EQ(Texts(three.LinesAt(0)), std::vector<std::string>{"1"});
}

// The handler gets the name as the later section spells it, then the earlier and the later lines.
// True keeps the earlier section and false the later one. To merge, it must copy the lines itself
// before it returns, as the other list is dropped afterwards.
TEST(SectionList, RemoveDuplicatesLetsTheHandlerChooseAndMerge) {
  TSectionList merged;
  DestStartDest(merged);
  std::vector<std::string> offered;
  EXPECT_TRUE(
      merged.RemoveDuplicates([&](std::string_view name, TLineList& earlier, TLineList& later) {
        offered.emplace_back(name);
        earlier.AddStrings(later);
        return true;
      }));
  EXPECT_EQ(offered, std::vector<std::string>{"DEST"});
  EXPECT_EQ(Names(merged), (std::vector<std::string>{"Dest", "Start"}));
  EXPECT_EQ(Texts(merged.LinesAt(0)), (std::vector<std::string>{"a", "b", "c"}));

  TSectionList later;
  DestStartDest(later);
  EXPECT_TRUE(
      later.RemoveDuplicates([](std::string_view, TLineList&, TLineList&) { return false; }));
  // The later section keeps its own place and spelling, so the order changes to Start, DEST.
  EXPECT_EQ(Names(later), (std::vector<std::string>{"Start", "DEST"}));
  EXPECT_EQ(Texts(later.LinesAt(1)), std::vector<std::string>{"c"});
  EXPECT_EQ(later.IndexOf("dest"), 1);

  // Each later member of a group meets the current survivor.
  TSectionList group;
  group.AddObject("K", Lines({"1"}));
  group.AddObject("k", Lines({"2"}));
  group.AddObject("K", Lines({"3"}));
  std::vector<std::string> meetings;
  // Answering false each time makes the later one the survivor: "1" meets "2", then "2" meets "3",
  // and "3" remains.
  group.RemoveDuplicates([&](std::string_view, TLineList& earlier, TLineList& other) {
    meetings.push_back(std::string(earlier.Strings(0)) + "/" + std::string(other.Strings(0)));
    return false;
  });
  EXPECT_EQ(meetings, (std::vector<std::string>{"1/2", "2/3"}));
  EXPECT_EQ(Texts(group.LinesAt(0)), std::vector<std::string>{"3"});
}

// The throw comes on the second pair. By then "a" has been removed, while "B" and "b" both stay,
// since no choice was made between them. Each remaining entry must still have its lines, or the
// next access would follow a null pointer.
TEST(SectionList, AHandlerThatThrowsLeavesNoSectionWithoutLines) {
  TSectionList list;
  list.AddObject("A", Lines({"1"}));
  list.AddObject("a", Lines({"2"}));
  list.AddObject("B", Lines({"3"}));
  list.AddObject("b", Lines({"4"}));
  int calls = 0;
  EXPECT_THROW(list.RemoveDuplicates([&](std::string_view, TLineList&, TLineList&) -> bool {
    if (++calls == 2) throw std::runtime_error("stop");
    return true;
  }),
               std::runtime_error);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "B", "b"}));
  for (int i = 0; i < list.Count(); ++i) EXPECT_NE(list.Objects(i), nullptr);
}

// The answer must stay the first matching line after every kind of edit, including those that
// shift the lines behind them. A line without an equals sign has no key, but "=empty key" has an
// empty one and is found by "".
TEST(LineList, IndexOfNameFindsTheFirstLineOfAKeyThroughEveryChange) {
  TLineList lines;
  for (const char* line : {"comment", "Port=1", "port=2", "=empty key", "\x83\x5C=so"})
    lines.Add(line);
  EXPECT_EQ(lines.IndexOfName("PORT"), 1);
  EXPECT_EQ(lines.IndexOfName(""), 3);
  EXPECT_EQ(lines.IndexOfName("\x83\x5C"), 4);
  EXPECT_EQ(lines.IndexOfName("comment"), -1);
  EXPECT_EQ(lines.Values("port"), "1");

  // Overwriting the first "port" line uncovers the second one at 2. The insertion below puts a new
  // first at 0, and deleting it brings 2 back.
  lines.SetStrings(1, "Other=1");
  EXPECT_EQ(lines.IndexOfName("port"), 2);
  EXPECT_EQ(lines.IndexOfName("other"), 1);
  lines.Insert(0, "port=0");
  EXPECT_EQ(lines.IndexOfName("port"), 0);
  lines.Delete(0);
  EXPECT_EQ(lines.IndexOfName("port"), 2);
  lines.Add("new=1");
  EXPECT_EQ(lines.IndexOfName("NEW"), 5);
  // The replacement has no equals sign, so the last "port" key is gone although the line remains.
  lines.SetStrings(2, "no key now");
  EXPECT_EQ(lines.IndexOfName("port"), -1);
  lines.Clear();
  EXPECT_EQ(lines.IndexOfName("new"), -1);
  EXPECT_THROW(lines.Strings(0), rtl::EStringListError);
}

}  // namespace
