/*
 * Builds a TrueType font program in memory, byte by byte. Each helper returns one table's
 * big-endian bytes, and MinimalTrueType lays ten of them out behind a table directory. The glyph
 * count kGlyphs ties hhea, maxp, hmtx and loca together. The cmap maps the characters kFirst to
 * kLast onto glyphs 1 to kGlyphs - 1, so a change to the character range must keep all of these in
 * step. Only the names, PANOSE bytes and pitch flag come from the caller's TrueTypeNames.
 */
#include "TrueTypeFont.h"

#include <map>

namespace testsupport {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes v big-endian, high byte first, and keeps only its low 16 bits. Negative values are
// therefore passed as 0x10000 minus their size: 0x10000 - 200 writes FF 38.
void U16(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v >> 8));
  b.push_back(static_cast<std::uint8_t>(v));
}
// Writes the high half, then the low half, so 0x00010000 writes 00 01 00 00.
void U32(Bytes& b, std::uint32_t v) {
  U16(b, v >> 16);
  U16(b, v & 0xFFFF);
}

constexpr unsigned kFirst = 0x20, kLast = 0x7E;
// 0x7E - 0x20 + 2 = 96 glyphs, with ids 0 to 95.
constexpr unsigned kGlyphs = kLast - kFirst + 2;  // .notdef and one per character

// The head fields come in their fixed order. The 1000 units per em are the scale of every metric
// below, including the 500-unit advances in hmtx.
Bytes Head() {
  Bytes b;
  U32(b, 0x00010000);
  U32(b, 0x00010000);
  U32(b, 0);           // checksum adjustment
  U32(b, 0x5F0F3CF5);  // magic
  U16(b, 0x000B);
  U16(b, 1000);                           // units per em
  for (int i = 0; i < 4; ++i) U32(b, 0);  // created, modified
  U16(b, 0);
  U16(b, 0x10000 - 200);
  U16(b, 1000);
  U16(b, 800);
  U16(b, 0);  // mac style
  U16(b, 8);
  U16(b, 2);
  U16(b, 0);  // short offsets in loca
  U16(b, 0);
  return b;
}

// The last field written, the count of horizontal metrics, equals kGlyphs. hmtx must therefore
// hold one advance and side bearing pair for every glyph.
Bytes Hhea() {
  Bytes b;
  U32(b, 0x00010000);
  U16(b, 800);
  U16(b, 0x10000 - 200);
  U16(b, 0);
  U16(b, 500);
  for (int i = 0; i < 3; ++i) U16(b, i == 2 ? 500 : 0);
  U16(b, 1);
  U16(b, 0);
  U16(b, 0);
  for (int i = 0; i < 5; ++i) U16(b, 0);  // reserved, metric data format
  U16(b, kGlyphs);
  return b;
}

// maxp version 1.0 with the glyph count, which must agree with hhea and with the length of loca.
Bytes Maxp() {
  Bytes b;
  U32(b, 0x00010000);
  U16(b, kGlyphs);
  for (int i = 0; i < 13; ++i) U16(b, i == 4 ? 2 : 0);  // two zones
  return b;
}

Bytes Hmtx() {
  Bytes b;
  // Every glyph, .notdef included, is 500 units wide with a zero left side bearing: 96 × 4 = 384
  // bytes.
  for (unsigned i = 0; i < kGlyphs; ++i) U16(b, 500), U16(b, 0);
  return b;
}

// There is one encoding record, so the subtable starts 12 bytes in: a 4-byte header plus one
// 8-byte record. The format 4 subtable is 32 bytes: 14 of header, four arrays of two entries each,
// and the reserved word.
Bytes Cmap() {
  Bytes b;
  U16(b, 0);
  U16(b, 1);
  U16(b, 3);  // Windows, Unicode BMP
  U16(b, 1);
  U32(b, 12);
  U16(b, 4);   // format
  U16(b, 32);  // length
  U16(b, 0);
  U16(b, 4);  // two segments
  // Search range, entry selector and range shift for two segments: 4, 1 and 0.
  U16(b, 4);
  U16(b, 1);
  U16(b, 0);
  // End codes, then a reserved zero, then start codes. The first segment covers kFirst to kLast.
  // The second is the lone 0xFFFF segment that closes a format 4 table.
  U16(b, kLast);
  U16(b, 0xFFFF);
  U16(b, 0);
  U16(b, kFirst);
  U16(b, 0xFFFF);
  // idDelta is added modulo 65536. For ' ' (0x20), 0x20 + (1 - 0x20) gives glyph 1; for '~' (0x7E)
  // it gives 95, the last glyph. In the closing segment, 0xFFFF + 1 wraps to glyph 0.
  U16(b, (1 - kFirst) & 0xFFFF);
  U16(b, 1);
  // Zero range offsets make both segments map through idDelta alone.
  U16(b, 0);
  U16(b, 0);
  return b;
}

Bytes Loca() {
  Bytes b;
  // There are kGlyphs + 1 offsets, all zero, so each glyph's length (the next offset minus its
  // own) is zero in the 4-byte glyf table.
  for (unsigned i = 0; i <= kGlyphs; ++i) U16(b, 0);  // every glyph empty
  return b;
}

Bytes Name(const TrueTypeNames& names) {
  // Keying the map by name ID keeps the records in ascending ID order. All four records use the
  // same platform, encoding and language.
  const std::map<int, std::string> records = {
      {1, names.family}, {2, "Regular"}, {4, names.family + " Regular"}, {6, names.postscriptName}};
  Bytes b, strings;
  U16(b, 0);
  U16(b, static_cast<unsigned>(records.size()));
  // Strings start after the 6-byte header and 12 bytes per record: 6 + 12 × 4 = 54.
  U16(b, static_cast<unsigned>(6 + 12 * records.size()));
  for (const auto& [id, text] : records) {
    U16(b, 3);
    U16(b, 1);
    U16(b, 0x409);
    U16(b, static_cast<unsigned>(id));
    // The length is in bytes and the offset counts from the start of string storage. Each
    // character takes two bytes, so "Regular" is 14 bytes.
    U16(b, static_cast<unsigned>(2 * text.size()));
    U16(b, static_cast<unsigned>(strings.size()));
    for (unsigned char c : text) U16(strings, c);  // ASCII as UTF-16BE
  }
  // The string storage follows the last record, at the offset written into the header.
  b.insert(b.end(), strings.begin(), strings.end());
  return b;
}

Bytes Post(bool fixedPitch) {
  Bytes b;
  // post version 3.0, which carries no glyph names. The pitch flag is its only field taken from
  // the caller.
  U32(b, 0x00030000);
  U32(b, 0);
  U16(b, 0x10000 - 100);
  U16(b, 50);
  U32(b, fixedPitch ? 1 : 0);
  for (int i = 0; i < 4; ++i) U32(b, 0);
  return b;
}

Bytes Os2(const TrueTypeNames& names) {
  Bytes b;
  U16(b, 1);  // version
  U16(b, 500);
  U16(b, 400);
  U16(b, 5);
  U16(b, 0);
  for (int i = 0; i < 10; ++i) U16(b, 0);  // sub/superscript, strikeout
  U16(b, 0);                               // family class
  // Exactly ten PANOSE bytes are written. A shorter vector is padded with zeros, so an empty one
  // writes all zeros; bytes past the tenth are dropped.
  for (size_t i = 0; i < 10; ++i) b.push_back(i < names.panose.size() ? names.panose[i] : 0);
  for (int i = 0; i < 4; ++i) U32(b, 0);  // Unicode ranges
  // The four-character vendor tag.
  for (char c : {'T', 'E', 'S', 'T'}) b.push_back(static_cast<std::uint8_t>(c));
  U16(b, 0x40);
  // The first and last character indexes match the cmap range.
  U16(b, kFirst);
  U16(b, kLast);
  U16(b, 800);
  U16(b, 0x10000 - 200);
  U16(b, 0);
  U16(b, 800);
  U16(b, 200);
  U32(b, 1);  // Latin 1 code page
  U32(b, 0);
  return b;
}

}  // namespace

// Each helper runs once while the list is built. The list must stay sorted by tag, because the
// directory is written in list order.
std::vector<std::uint8_t> MinimalTrueType(const TrueTypeNames& names) {
  // Tables in the order of their tags.
  const std::vector<std::pair<const char*, Bytes>> tables = {
      {"OS/2", Os2(names)},  {"cmap", Cmap()},
      {"glyf", Bytes(4, 0)}, {"head", Head()},
      {"hhea", Hhea()},      {"hmtx", Hmtx()},
      {"loca", Loca()},      {"maxp", Maxp()},
      {"name", Name(names)}, {"post", Post(names.fixedPitch)}};
  Bytes font;
  U32(font, 0x00010000);
  U16(font, static_cast<unsigned>(tables.size()));
  U16(font, 128);  // search range for ten tables
  // Ten tables give 8 as the largest power of two not above the count. So the search range is 8 ×
  // 16 = 128, the entry selector is log2(8) = 3, and the range shift is 160 - 128 = 32.
  U16(font, 3);
  U16(font, static_cast<unsigned>(tables.size() * 16 - 128));
  // Directory entries of 16 bytes follow the 12-byte header, so the first table begins at 172.
  // Each recorded length is the table's own size, but its data is padded to four bytes so that the
  // next offset stays aligned.
  std::uint32_t offset = static_cast<std::uint32_t>(12 + 16 * tables.size());
  Bytes data;
  for (const auto& [tag, table] : tables) {
    // The tag's four bytes; every tag here is exactly four characters.
    for (int i = 0; i < 4; ++i) font.push_back(static_cast<std::uint8_t>(tag[i]));
    U32(font, 0);  // checksum: not checked by readers
    U32(font, offset + static_cast<std::uint32_t>(data.size()));
    U32(font, static_cast<std::uint32_t>(table.size()));
    data.insert(data.end(), table.begin(), table.end());
    while (data.size() % 4 != 0) data.push_back(0);
  }
  // The directory comes first, then all table data, matching the offsets that start at 172.
  font.insert(font.end(), data.begin(), data.end());
  return font;
}

}  // namespace testsupport
