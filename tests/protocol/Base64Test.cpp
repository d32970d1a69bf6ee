/*
 * Tests EncodeBase64 and DecodeBase64 with standard vectors, the optional CRLF after every 76
 * output characters, round trips over lengths 0 to 299, skipping of characters outside the
 * alphabet, and how padding ends a group. One test pins the exact encoding of a default
 * StatusResponse body.
 */
#include "protocol/Base64.h"

#include <gtest/gtest.h>

#include <random>

#include "protocol/Messages.h"

using protocol::DecodeBase64;
using protocol::EncodeBase64;

TEST(Base64, KnownVectors) {
  const std::pair<const char*, const char*> cases[] = {{"", ""},
                                                       {"f", "Zg=="},
                                                       {"fo", "Zm8="},
                                                       {"foo", "Zm9v"},
                                                       {"foob", "Zm9vYg=="},
                                                       {"fooba", "Zm9vYmE="},
                                                       {"foobar", "Zm9vYmFy"},
                                                       {"\xff\xfe", "//4="}};
  for (const auto& [plain, coded] : cases) {
    EXPECT_EQ(EncodeBase64(plain, true), coded);
    EXPECT_EQ(DecodeBase64(coded), plain);
  }
}

TEST(Base64, StatusBodyBeforeAnyJobIsTheFixed58ByteText) {
  const std::string body = protocol::WriteBody(protocol::StatusResponse{});
  ASSERT_EQ(body, "{\"Progress\":0,\"errorCode\":0,\"errorMsg\":\"\",\"jobStatus\":-1}\n");
  ASSERT_EQ(body.size(), 58u);
  const std::string coded = EncodeBase64(body, true);
  // 19 groups make the first line, then the last byte as two characters and "==".
  ASSERT_EQ(coded.size(), 76u + 2u + 4u);
  EXPECT_EQ(coded.substr(76, 2), "\r\n");
  EXPECT_EQ(coded.substr(80), "==");
  // The breaks are the only difference: the unbroken encoding with CRLF inserted at 76 equals the
  // broken one.
  EXPECT_EQ(coded, EncodeBase64(body, false).insert(76, "\r\n"));
  EXPECT_EQ(DecodeBase64(coded), body);
}

TEST(Base64, LineBreakFollowsEvery19thGroupAlsoTheLast) {
  // 57 bytes make exactly 19 groups of 3, or 76 characters, and the break still follows even
  // though nothing comes after it: 78 in all.
  EXPECT_EQ(EncodeBase64(std::string(57, 'a'), true).size(), 78u);
  EXPECT_EQ(EncodeBase64(std::string(57, 'a'), true).substr(76), "\r\n");
  // 114 bytes make two full lines: 2 × 76 characters plus two breaks gives 156, the second break
  // at 154.
  const std::string two = EncodeBase64(std::string(114, 'a'), true);
  EXPECT_EQ(two.size(), 156u);
  EXPECT_EQ(two.substr(76, 2), "\r\n");
  EXPECT_EQ(two.substr(154), "\r\n");
  EXPECT_EQ(EncodeBase64(std::string(114, 'a'), false).find('\r'), std::string::npos);
}

TEST(Base64, RoundTripsEveryLengthWithAndWithoutBreaks) {
  // A fixed seed keeps the data the same on every run; 300 lengths cover each remainder of 3 and
  // several line breaks.
  std::mt19937 rng(7);
  for (size_t n = 0; n < 300; ++n) {
    std::string bytes(n, '\0');
    for (auto& c : bytes) c = static_cast<char>(rng());
    EXPECT_EQ(DecodeBase64(EncodeBase64(bytes, true)), bytes) << n;
    EXPECT_EQ(DecodeBase64(EncodeBase64(bytes, false)), bytes) << n;
  }
}

TEST(Base64, DecoderSkipsCharactersOutsideTheAlphabet) {
  const std::string body = "{\"filePath\":\"/tmp/a.pdf\",\"passWord\":\"\"}\n";
  const std::string coded = EncodeBase64(body, false);
  std::string noisy;
  for (size_t i = 0; i < coded.size(); ++i) {
    noisy += coded[i];
    // Breaks, blanks and '*' are slipped in between the characters.
    if (i % 5 == 0) noisy += "\r\n";
    if (i % 7 == 0) noisy += " \t*";
  }
  EXPECT_EQ(DecodeBase64(noisy), body);
}

TEST(Base64, GroupEndsAtTheFirstPadding) {
  // Two padded groups back to back decode as two separate groups.
  EXPECT_EQ(DecodeBase64("QQ==QUI="), "AAB");
  // Text after a short group starts a new group.
  EXPECT_EQ(DecodeBase64("QQ=Zm9v"), "Afoo");
}
