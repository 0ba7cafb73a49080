// The one letter-case fold of the program: names compared ignoring letter case (sections, keys,
// servers) and the file finder's masks and order both fold through it, so the two can never
// disagree on which letters are "the same".
#pragma once

namespace rtl {

// Simple lower-case mapping of ASCII, Latin-1, Greek, Cyrillic, Roman numerals and full-width
// Latin letters; every other character, and every value above the code points, is itself.
// Width and kana are never folded.
//
// Latin-1 is in, for both users: file names on disk are Unicode and do hold À..Þ, which the
// system's own case-insensitive file name matching folds; a code page 932 name never decodes to
// one of them (the code page has no Latin-1 letters), so for the name comparison including them
// changes no answer and costs nothing.
constexpr char32_t FoldLetterCase(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;     // À..Þ, not ×
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;  // Α..Ω
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;                // А..Я
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;                // Ѐ..Џ, Ё among them
  if (c >= 0x2160 && c <= 0x216F) return c + 0x10;              // Ⅰ..Ⅿ
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 0x20;              // Ａ..Ｚ
  return c;
}

}  // namespace rtl
