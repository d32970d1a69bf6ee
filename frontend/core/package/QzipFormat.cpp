/*
 * Little-endian field reads and writes for the archive, and its checksum: a table-driven CRC-32,
 * most significant bit first, with kQzipSignature as polynomial.
 */
#include "package/QzipFormat.h"

#include <array>

namespace texavo {
namespace {

std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t value = i << 24;
    for (int bit = 0; bit < 8; ++bit) {
      // Each entry is byte i, placed in the top 8 bits, shifted through eight polynomial steps.
      value = (value & 0x80000000u) ? (value << 1) ^ kQzipSignature : value << 1;
    }
    table[i] = value;
  }
  return table;
}

}  // namespace

uint32_t QzipChecksum(const uint8_t* data, size_t size, uint32_t crc) {
  static const std::array<uint32_t, 256> table = MakeTable();
  for (size_t i = 0; i < size; ++i) {
    // No reflection or final xor, so a checksum can continue from the crc of an earlier piece.
    crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xFF];
  }
  return crc;
}

uint32_t QzipReadU32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

uint16_t QzipReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

void QzipWriteU32(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

void QzipWriteU16(uint8_t* p, uint16_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace texavo
