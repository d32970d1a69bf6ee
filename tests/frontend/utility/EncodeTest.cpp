/*
 * Checks the base64 encoder and decoder and the file digests among the encoding helpers. Encoding
 * is tested on fixed vectors and on a round trip through all 256 byte values, and decoding on
 * malformed input. The md5 and sha256 of files are tested on known contents and on paths that
 * cannot be read.
 */
#include <gtest/gtest.h>

#include "support/IsolatedEnvironment.h"
#include "utility/Encode.h"

namespace {

TEST(EncodeBase64, KnownVectorsRoundTripWithoutLineBreaks) {
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(QC_ENCODE::encode_base64(plain), encoded) << plain;
    EXPECT_EQ(QC_ENCODE::decode_base64(encoded), plain) << encoded;
  }
  std::string allBytes;
  for (int i = 0; i < 256; ++i) allBytes += static_cast<char>(i);
  // 512 bytes are 170 groups of three plus two bytes, so the text is 171 × 4 = 684 characters,
  // long enough that an encoder wrapping lines would show a break.
  const std::string long_text = QC_ENCODE::encode_base64(allBytes + allBytes);
  EXPECT_EQ(long_text.find_first_of("\r\n"), std::string::npos);
  EXPECT_EQ(QC_ENCODE::decode_base64(long_text), allBytes + allBytes);
}

TEST(DecodeBase64, SkipsCharactersOutsideTheAlphabet) {
  const std::pair<std::string, std::string> cases[] = {
      {"SGVs\r\nbG8=", "Hello"},  // line breaks of a wrapped text
      {"SGVsbG8gV29y\nbGQ=\n", "Hello World"},
      {" S G\tVs*bG8!=", "Hello"},  // blanks and junk
      {"SGVsbG8", "Hello"},         // padding missing
      {"SGk=SGk=", "Hi"},           // nothing after the first '='
      {"Q", ""},                    // a lone sextet holds no whole byte
      {"!!!", ""},
  };
  // Characters outside the alphabet are ignored, decoding stops at the first '=', and leftover
  // bits short of a byte are dropped: seven characters give 42 bits, so five bytes.
  for (const auto& [encoded, plain] : cases)
    EXPECT_EQ(QC_ENCODE::decode_base64(encoded), plain) << encoded;
}

class FileMd5 : public texavo::testing::IsolatedEnvironment {};

TEST_F(FileMd5, DigestsOfKnownFiles) {
  struct Case {
    std::string content;
    const char* md5;
    const char* sha256;
  };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e",
       "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6",
       "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592"},
      {std::string(100000, 'a'), "1af6d6f2f682f76f80e606aeaaee1680",  // several read blocks
       "6d1cf22d7cc09b085dfc25ee1a1f3ae0265804c607bc2074ad253bcc82fd81ee"},
  };
  for (const Case& c : cases) {
    const auto path = root_ / "file.bin";
    WriteFile(path, c.content);
    EXPECT_EQ(QC_ENCODE::encode_file_md5(path), c.md5) << c.content.size();
    EXPECT_EQ(QC_ENCODE::encode_file_sha256(path), c.sha256) << c.content.size();
  }
  // A missing file and a folder both give an empty digest.
  for (const auto& unreadable : {root_ / "missing", root_}) {  // a folder has no bytes to digest
    EXPECT_EQ(QC_ENCODE::encode_file_md5(unreadable), "");
    EXPECT_EQ(QC_ENCODE::encode_file_sha256(unreadable), "");
  }
}

}  // namespace
