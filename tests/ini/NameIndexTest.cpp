// The name index's hash: the whole name counts, and equal names hash alike however long.
#include "ini/NameIndex.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "rtl/Cp932.h"

namespace {

std::string Repeat(std::string_view piece, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

// "あ" 32 times: 64 bytes that names of a file may share before they differ.
const std::string kShared = Repeat("\x82\xA0", 32);

TEST(NameIndex, NamesThatShareALongStartHashApart) {
  struct TCase {
    const char* name;
    std::string start;
  };
  const TCase cases[] = {
      {"64 bytes of Japanese", kShared},
      {"1000 bytes of Japanese", Repeat("\x82\xA0", 500)},
      {"ASCII, then Japanese past a piece's end", std::string(255, 'k') + kShared},
      {"bytes that do not decode", Repeat("\x80\xFD", 40)},
  };
  for (const auto& c : cases) {
    std::set<std::uint32_t> hashes;
    for (int n = 0; n < 1000; ++n) hashes.insert(ini::NameHash(c.start + std::to_string(n)));
    // 1,000 names in 2^32 values: a collision or two at most.
    EXPECT_GE(hashes.size(), 998u) << c.name;
  }
}

TEST(NameIndex, NamesEqualIgnoringLetterCaseHashAlikeWhereverTheyDiffer) {
  struct TCase {
    const char* name;
    std::string a, b;  // equal under rtl::SameName
  };
  std::vector<TCase> cases = {
      {"full-width letters at the end", kShared + "\x82\x60\x82\x61", kShared + "\x82\x81\x82\x82"},
      {"Greek after 300 bytes", Repeat("\x82\xA0", 150) + "\x83\x9F",
       Repeat("\x82\xA0", 150) + "\x83\xBF"},
      {"the two codes of one character", Repeat("\x82\xA0", 200) + "\x87\x54",
       Repeat("\x82\xA0", 200) + "\xFA\x4A"},
      {"ASCII letters in a Japanese name", kShared + "Channel", kShared + "CHANNEL"},
  };
  // Every alignment of a pair against the pieces the hash decodes the name in.
  for (int shift = 0; shift < 4; ++shift) {
    const std::string start = std::string(shift, 'x') + Repeat("\x82\xA0", 300);
    cases.push_back(
        {"a pair across a piece's end", start + "\x82\x60" + start, start + "\x82\x81" + start});
  }
  for (const auto& c : cases) {
    ASSERT_TRUE(rtl::SameName(c.a, c.b)) << c.name;
    EXPECT_EQ(ini::NameHash(c.a), ini::NameHash(c.b)) << c.name;
  }
  // A kept byte is not the character it would start as a pair.
  EXPECT_NE(ini::NameHash(kShared + "\x82"), ini::NameHash(kShared + "\x82\xA0"));
}

// Names of a list, and how often the index asked for one: each ask is a probe that found the
// same hash.
struct TNames {
  std::vector<std::string> names;
  mutable long asked = 0;
  ini::TNameIndex::KeyAt KeyAt() const {
    return {this, [](const void* list, int position, std::string_view& key) {
              const auto* self = static_cast<const TNames*>(list);
              ++self->asked;
              key = self->names[static_cast<std::size_t>(position)];
              return true;
            }};
  }
};

// 5,000 section or key names that share their first 64 bytes: each goes in and is found with a
// few probes, not one per name before it.
TEST(NameIndex, CollidingNamesKeepTheProbesShort) {
  TNames list;
  constexpr int kCount = 5000;
  for (int n = 0; n < kCount; ++n) list.names.push_back(kShared + std::to_string(n));
  ini::TNameIndex index;
  index.Build(kCount, list.KeyAt());
  EXPECT_LT(list.asked, 4L * kCount);
  EXPECT_FALSE(index.HasDuplicates());
  list.asked = 0;
  for (int n = kCount - 1; n >= 0; n -= 2)
    EXPECT_EQ(index.Find(list.names[static_cast<std::size_t>(n)], list.KeyAt()), n);
  EXPECT_LT(list.asked, 4L * kCount);
}

}  // namespace
