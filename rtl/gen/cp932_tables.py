#!/usr/bin/env python3
"""Writes rtl/Cp932Tables.h, the code page 932 tables of rtl/Cp932.cpp, from the C library's own
converter (glibc iconv "CP932", Microsoft's table).

Run it on Linux with glibc from the top folder of the source tree:
    python3 rtl/gen/cp932_tables.py
and check the result in. The output is the same on every run, so a diff shows what changed.

What the tables hold:
  - decoding: every single byte and every lead byte / trail byte pair, as the C library decodes
    them; a sequence it refuses is marked as undecodable;
  - encoding: every character of the basic plane, with the code the C library writes for it, so a
    character with two codes gets the C library's choice. A code that decodes to another
    character is dropped: such a character cannot be held by the code page, and writing it would
    change the text. The one exception is VARIANTS below.
"""

import ctypes
import ctypes.util
import os
import sys

# Characters that input methods and web pages give where code page 932 has a character of its
# own that looks and means the same. Writing them as that character's code is what the C
# library, Python's cp932 codec and Windows itself do; reading the file back gives the code
# page's own character. Each with the code it must get.
VARIANTS = {
    0x301C: 0x8160,  # WAVE DASH -> FULLWIDTH TILDE
    0x2212: 0x817C,  # MINUS SIGN -> FULLWIDTH HYPHEN-MINUS
    0x2014: 0x815C,  # EM DASH -> HORIZONTAL BAR
    0x2016: 0x8161,  # DOUBLE VERTICAL LINE -> PARALLEL TO
    0x00A2: 0x8191,  # CENT SIGN -> FULLWIDTH CENT SIGN
    0x00A3: 0x8192,  # POUND SIGN -> FULLWIDTH POUND SIGN
    0x00AC: 0x81CA,  # NOT SIGN -> FULLWIDTH NOT SIGN
}

NONE = 0xFFFF  # no character; U+FFFF is no character of the code page
LEADS = list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD))
TRAIL_FIRST, TRAIL_LAST = 0x40, 0xFC

libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
libc.iconv_open.restype = ctypes.c_void_p
libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
libc.iconv.restype = ctypes.c_size_t
libc.iconv.argtypes = [ctypes.c_void_p] + [
    ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t)] * 2
ICONV_ERROR = ctypes.c_size_t(-1).value


def converter(to, frm):
    cd = libc.iconv_open(to.encode(), frm.encode())
    if cd in (None, ICONV_ERROR):
        sys.exit(f"The C library cannot convert from {frm} to {to}.")
    return cd


def convert(cd, data):
    """The whole conversion of data, or None when any of it does not convert."""
    libc.iconv(cd, None, None, None, None)
    inbuf = ctypes.create_string_buffer(data, len(data))
    outbuf = ctypes.create_string_buffer(16)
    inp, inleft = ctypes.c_char_p(ctypes.addressof(inbuf)), ctypes.c_size_t(len(data))
    outp, outleft = ctypes.c_char_p(ctypes.addressof(outbuf)), ctypes.c_size_t(16)
    result = libc.iconv(cd, ctypes.byref(inp), ctypes.byref(inleft), ctypes.byref(outp),
                        ctypes.byref(outleft))
    if result == ICONV_ERROR or inleft.value:
        return None
    return outbuf.raw[:16 - outleft.value]


def one_unit(utf16):
    if utf16 is None:
        return NONE
    if len(utf16) != 2:
        sys.exit(f"A code decodes to more than one UTF-16 unit: {utf16.hex()}")
    return int.from_bytes(utf16, "little")


def build():
    decoder = converter("UTF-16LE", "CP932")
    encoder = converter("CP932", "UTF-16LE")
    single = [one_unit(convert(decoder, bytes([b]))) for b in range(256)]
    pairs = [one_unit(convert(decoder, bytes([lead, trail])))
             for lead in LEADS for trail in range(TRAIL_FIRST, TRAIL_LAST + 1)]

    decoded = {}  # code -> character
    for b in range(0x80, 0x100):
        if single[b] != NONE:
            decoded[b] = single[b]
    for i, lead in enumerate(LEADS):
        for t in range(TRAIL_FIRST, TRAIL_LAST + 1):
            c = pairs[i * (TRAIL_LAST - TRAIL_FIRST + 1) + t - TRAIL_FIRST]
            if c != NONE:
                decoded[lead << 8 | t] = c

    encode = [0] * 0x10000
    for c in range(0x80, 0x10000):
        if 0xD800 <= c <= 0xDFFF:
            continue
        out = convert(encoder, c.to_bytes(2, "little"))
        if out is None:
            continue
        code = int.from_bytes(out, "big")
        if len(out) == 1 and code < 0x80:
            back = code
        else:
            back = decoded.get(code)
        if c in VARIANTS:
            if code != VARIANTS[c]:
                sys.exit(f"U+{c:04X} encodes as {code:X}, not {VARIANTS[c]:X}")
        elif back != c:
            continue
        encode[c] = code
    missing = [c for c in VARIANTS if encode[c] == 0]
    if missing:
        sys.exit(f"The C library does not encode {missing}")
    return single, pairs, encode


def rows(values, width, per_line=12):
    fmt = "0x%0" + str(width) + "X"
    items = [fmt % v for v in values]
    return "\n".join("    " + ", ".join(items[i:i + per_line]) + ","
                     for i in range(0, len(items), per_line))


def main():
    single, pairs, encode = build()
    pages = []  # the 256-character pages that hold at least one code
    page_index = [0] * 256
    for page in range(256):
        chunk = encode[page * 256:(page + 1) * 256]
        if any(chunk):
            pages.append(chunk)
            page_index[page] = len(pages)
    flat = [v for chunk in pages for v in chunk]

    out = f"""// Code page 932 tables. Generated by rtl/gen/cp932_tables.py from the C library's converter;
// do not edit. tests/rtl/Cp932TableTest.cpp compares them with that converter entry by entry.
// clang-format off
#pragma once

#include <array>
#include <cstdint>

namespace rtl::cp932 {{

// No character: the code is undecodable, or the character has no code.
inline constexpr char16_t kNone = 0x{NONE:04X};

// Every single byte: its character, or kNone for a lead byte and for 80, A0, FD..FF.
inline constexpr std::array<char16_t, 256> kDecodeSingle = {{
{rows(single, 4)}
}};

// Lead bytes 81..9F and E0..FC, in this order, each with the trail bytes 40..FC.
inline constexpr unsigned kTrailFirst = 0x{TRAIL_FIRST:02X};
inline constexpr unsigned kTrailCount = {TRAIL_LAST - TRAIL_FIRST + 1};
inline constexpr std::array<char16_t, {len(pairs)}> kDecodePair = {{
{rows(pairs, 4)}
}};

// Encoding, by the character's high byte: 0 for a page without codes, else 1 + the page's
// number in kEncodeCodes. A code is the byte (A1..DF) or lead byte * 256 + trail byte; 0 is no
// code. ASCII is itself and is never looked up here.
inline constexpr std::array<std::uint8_t, 256> kEncodePage = {{
{rows(page_index, 2, 16)}
}};
inline constexpr std::array<std::uint16_t, {len(flat)}> kEncodeCodes = {{
{rows(flat, 4)}
}};

}}  // namespace rtl::cp932
"""
    target = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Cp932Tables.h")
    with open(target, "w", encoding="ascii", newline="\n") as f:
        f.write(out)


if __name__ == "__main__":
    main()
