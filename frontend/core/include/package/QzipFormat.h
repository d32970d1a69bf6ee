#pragma once
// Layout of the server package archive ("qzip"), shared by the packer and the
// reader. All integers are little-endian.
//
//   offset 0   signature kQzipSignature (also the checksum's polynomial)
//   offset 8   checksum of every byte after the header
//   offset 16  length L of the content section
//   offset 28  content: one .lzma ("alone") stream holding every file's bytes
//              back to back, in index order
//   28 + L     index: u16 entry count, then per entry u16 name length, the
//              name (relative, "/" or "\\" separators, a folder ends in a
//              separator and comes before its entries) and u32 content size
#include <cstddef>
#include <cstdint>

namespace texavo {

constexpr uint32_t kQzipSignature = 0x19780625;
constexpr size_t kQzipHeaderSize = 28;
constexpr size_t kQzipSignatureOffset = 0;
constexpr size_t kQzipChecksumOffset = 8;
constexpr size_t kQzipContentLengthOffset = 16;
constexpr size_t kQzipMaxNameLength = 259;

// Table-driven CRC-32, most significant bit first, polynomial kQzipSignature,
// starting from crc, no final XOR. Pass the previous result to continue.
uint32_t QzipChecksum(const uint8_t* data, size_t size, uint32_t crc = 0);

uint32_t QzipReadU32(const uint8_t* p);
uint16_t QzipReadU16(const uint8_t* p);
void QzipWriteU32(uint8_t* p, uint32_t value);
void QzipWriteU16(uint8_t* p, uint16_t value);

}  // namespace texavo
