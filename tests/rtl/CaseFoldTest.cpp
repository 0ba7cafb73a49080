#include "rtl/CaseFold.h"

#include <gtest/gtest.h>

namespace {

// The edges of every folded range, and the letters just beside them that stay as they are.
TEST(CaseFold, FoldsTheLettersOfEachRangeUpToItsEdges) {
  struct Case {
    char32_t c;
    char32_t folded;
  } cases[] = {
      {U'A', U'a'},         {U'Z', U'z'},   {U'@', U'@'},
      {U'[', U'['},         {U'a', U'a'},   {U'À', U'à'},
      {U'Þ', U'þ'},         {U'×', U'×'},   {U'ß', U'ß'},
      {U'¿', U'¿'},         {U'Α', U'α'},   {U'Ω', U'ω'},
      {U'\x3A2', U'\x3A2'}, {U'Ѐ', U'ѐ'},   {U'Ё', U'ё'},
      {U'Џ', U'џ'},         {U'А', U'а'},   {U'Я', U'я'},
      {U'Ⅰ', U'ⅰ'},         {U'Ⅿ', U'ⅿ'},   {U'ⅰ', U'ⅰ'},
      {U'Ａ', U'ａ'},       {U'Ｚ', U'ｚ'}, {U'＠', U'＠'},
      {U'ｱ', U'ｱ'},         {U'ア', U'ア'}, {U'\x110041', U'\x110041'},
  };
  for (const Case& c : cases)
    EXPECT_EQ(rtl::FoldLetterCase(c.c), c.folded) << static_cast<unsigned>(c.c);
}

}  // namespace
